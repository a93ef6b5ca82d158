#include "search/pdf_file.h"

#include <windows.h>

namespace parvelo {

std::optional<FileHandle> openFileForReading(const std::u16string& path) {
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    return file;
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

void closeFile(FileHandle file) { CloseHandle(file); }

}  // namespace parvelo
