#include "search/pdf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace parvelo {
namespace {

// Descriptors travel in the pointer-sized handle.
int descriptor(FileHandle file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file)); }

// UTF-16 to the bytes the file system takes: UTF-8, except that U+DC80 to
// U+DCFF stand for the single bytes 0x80 to 0xFF of a name that was not
// valid UTF-8 when the folder was listed. Any other lone surrogate names no
// file, so it fails the conversion.
std::optional<std::string> toFileSystemBytes(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c == 0) return std::nullopt;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::optional<FileHandle> openFileForReading(const std::u16string& path) {
    const std::optional<std::string> name = toFileSystemBytes(path);
    if (!name) return std::nullopt;
    // Non-blocking so that a FIFO swapped in for the file cannot hang the open;
    // reads of regular files ignore the flag.
    const int fd = ::open(name->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    return reinterpret_cast<FileHandle>(static_cast<std::intptr_t>(fd));
}

std::optional<std::int64_t> getFileSize(FileHandle file) {
    struct stat status;
    if (::fstat(descriptor(file), &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

bool seekFile(FileHandle file, std::uint64_t position) {
    if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return ::lseek(descriptor(file), static_cast<off_t>(position), SEEK_SET) != static_cast<off_t>(-1);
}

std::optional<std::uint32_t> readFile(FileHandle file, unsigned char* buffer, std::uint32_t size) {
    const ssize_t delivered = ::read(descriptor(file), buffer, size);
    if (delivered < 0) return std::nullopt;
    return static_cast<std::uint32_t>(delivered);
}

void closeFile(FileHandle file) { ::close(descriptor(file)); }

}  // namespace parvelo
