#include "search/pdf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "search/file_names.h"

namespace parvelo {
namespace {

// Descriptors travel in the pointer-sized handle.
int descriptor(FileHandle file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file)); }

}  // namespace

std::optional<FileHandle> openFileForReading(const std::u16string& path) {
    const std::optional<std::string> name = encodeFileName(path);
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
