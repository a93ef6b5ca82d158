// Opening, sizing and reading one file by handle: the platform seam under
// the PDF reader. Every call is synchronous; none of them throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parvelo {

// A native handle (a HANDLE on Windows, a descriptor on POSIX) as PDFium's
// m_Param carries it.
using FileHandle = void*;

// Opens an existing file for reading while others may go on reading,
// writing, renaming or deleting it. Nothing when it cannot be opened.
std::optional<FileHandle> openFileForReading(const std::u16string& path);

// The size in bytes, or nothing when it cannot be asked.
std::optional<std::int64_t> getFileSize(FileHandle file);

// Moves the file pointer to an absolute byte position; false on failure.
bool seekFile(FileHandle file, std::uint64_t position);

// One read of up to size bytes at the file pointer. The number delivered,
// which may be short, or nothing on failure.
std::optional<std::uint32_t> readFile(FileHandle file, unsigned char* buffer, std::uint32_t size);

void closeFile(FileHandle file);

// Owns an open file and closes it when it goes.
class FileScope {
public:
    explicit FileScope(FileHandle file) : file_(file) {}
    ~FileScope() { closeFile(file_); }
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;
    FileHandle get() const { return file_; }

private:
    FileHandle file_;
};

}  // namespace parvelo
