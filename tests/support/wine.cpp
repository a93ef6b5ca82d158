#include "tests/support/wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace parvelo::testsupport {

bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

#ifdef _WIN32
std::wstring hostPath(const std::filesystem::path& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    char* folder = toUnix ? toUnix(absolute.parent_path().c_str()) : nullptr;
    if (folder == nullptr) return {};
    std::string text = folder;
    HeapFree(GetProcessHeap(), 0, folder);
    text.append("/").append(absolute.filename().string());
    return std::wstring(text.begin(), text.end());
}

std::wstring hostCommand(std::wstring command, std::initializer_list<std::filesystem::path> paths) {
    for (const std::filesystem::path& path : paths) command.append(L" \"").append(hostPath(path)).append(L"\"");
    return command;
}

bool runHostProgram(std::wstring commandLine, const std::function<bool()>& done) {
    const std::wstring program = commandLine.substr(0, commandLine.find(L' '));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Wine starts a host program without handles: hProcess stays null and
    // hThread holds a leftover value, often a live handle of this process
    // (stdout, for one). Closing it would cut this program's console output.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (done()) return true;
        Sleep(10);
    }
    return false;
}
#endif

}  // namespace parvelo::testsupport
