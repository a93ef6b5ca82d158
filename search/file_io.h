// Opening, sizing and reading one file: the platform seam under the PDF
// reader. Every call is synchronous; none of them throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace parvelo {

// A native handle (a HANDLE on Windows, a descriptor on POSIX) as PDFium's
// m_Param carries it. Both platforms spell "no file" as all bits set.
using FileHandle = void*;

inline FileHandle noFile() { return reinterpret_cast<FileHandle>(~std::uintptr_t{0}); }

// The one owner of an open file: closes it when it goes. Move-only.
class ScopedFile {
public:
    ScopedFile() = default;
    explicit ScopedFile(FileHandle file) : file_(file) {}
    ~ScopedFile();
    ScopedFile(ScopedFile&& other) noexcept : file_(std::exchange(other.file_, noFile())) {}
    ScopedFile& operator=(ScopedFile&& other) noexcept {
        if (this != &other) {
            ScopedFile gone(std::move(*this));
            file_ = std::exchange(other.file_, noFile());
        }
        return *this;
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    bool isOpen() const { return file_ != noFile(); }
    FileHandle get() const { return file_; }

private:
    FileHandle file_ = noFile();
};

// Where a file lies: its full path and, while a listing of its folder is
// open, that folder and the file's name in it. POSIX opens through the
// folder, so neither depth nor path length limits it; Windows, long-path
// aware, takes the path. A view: it must not outlive what it refers to.
struct FileLocation {
    // By path alone.
    FileLocation(const std::u16string& path) : path(path) {}
    FileLocation(const std::u16string& path, FileHandle folder, std::u16string_view name)
        : path(path), folder(folder), name(name) {}

    const std::u16string& path;
    FileHandle folder = noFile();
    std::u16string_view name;
};

// Opens an existing file for reading while others may go on reading,
// writing, renaming or deleting it. Not open when it cannot be opened.
ScopedFile openFileForReading(const FileLocation& file);

// The size in bytes, or nothing when it cannot be asked.
std::optional<std::int64_t> getFileSize(FileHandle file);

// Moves the file pointer to an absolute byte position; false on failure.
bool seekFile(FileHandle file, std::uint64_t position);

// One read of up to size bytes at the file pointer. The number delivered,
// which may be short, or nothing on failure.
std::optional<std::uint32_t> readFile(FileHandle file, unsigned char* buffer, std::uint32_t size);

}  // namespace parvelo
