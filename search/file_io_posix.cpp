#include "search/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "search/file_io_posix.h"
#include "search/file_names_posix.h"

namespace parvelo {

ScopedFile::~ScopedFile() {
    if (isOpen()) ::close(descriptorOf(file_));
}

ScopedFile openFileForReading(const FileLocation& file) {
    const bool inFolder = file.folder != noFile();
    const std::optional<std::string> name = encodeFileName(inFolder ? file.name : file.path);
    if (!name) return ScopedFile();
    // Non-blocking so that a FIFO swapped in for the file cannot hang the open;
    // reads of regular files ignore the flag.
    const int fd = ::openat(inFolder ? descriptorOf(file.folder) : AT_FDCWD, name->c_str(),
                            O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ScopedFile();
    return ScopedFile(handleOf(fd));
}

std::optional<std::int64_t> getFileSize(FileHandle file) {
    struct stat status;
    if (::fstat(descriptorOf(file), &status) != 0) return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

bool seekFile(FileHandle file, std::uint64_t position) {
    if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return ::lseek(descriptorOf(file), static_cast<off_t>(position), SEEK_SET) != static_cast<off_t>(-1);
}

std::optional<std::uint32_t> readFile(FileHandle file, unsigned char* buffer, std::uint32_t size) {
    const ssize_t delivered = ::read(descriptorOf(file), buffer, size);
    if (delivered < 0) return std::nullopt;
    return static_cast<std::uint32_t>(delivered);
}

}  // namespace parvelo
