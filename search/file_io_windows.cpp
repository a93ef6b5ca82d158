#include "search/file_io.h"

#include <windows.h>

#include "search/wide_text_windows.h"

namespace parvelo {

ScopedFile::~ScopedFile() {
    if (isOpen()) CloseHandle(file_);
}

// Long-path awareness lifts the path limit, so the path serves for every file.
ScopedFile openFileForReading(const FileLocation& file) {
    return ScopedFile(CreateFileW(wideChars(file.path), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::optional<std::int64_t> getFileSize(FileHandle file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return std::nullopt;
    return size.QuadPart;
}

bool seekFile(FileHandle file, std::uint64_t position) {
    if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(position);
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != 0;
}

std::optional<std::uint32_t> readFile(FileHandle file, unsigned char* buffer, std::uint32_t size) {
    DWORD delivered = 0;
    if (!ReadFile(file, buffer, size, &delivered, nullptr)) return std::nullopt;
    return delivered;
}

}  // namespace parvelo
