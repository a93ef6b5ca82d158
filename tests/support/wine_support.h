// Tests that run under Wine: telling Wine from Windows, host paths, and host
// programs (Wine's own CreateSymbolicLinkW makes no link, so links come from
// the host's ln).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace parvelo::testsupport {

inline bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

#ifdef _WIN32
// The host path of a Windows path whose folder exists (the last part need
// not: Wine hides a link whose target is missing); empty outside Wine.
inline std::wstring hostPath(const std::filesystem::path& path) {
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

// Runs a host program under Wine, e.g. L"/bin/ln -s \"a\" \"b\"" (the program
// by its host path, up to the first blank), then waits (bounded) until done()
// holds: the handle of a host process does not wait for it.
inline bool runHostProgram(std::wstring commandLine, const std::function<bool()>& done) {
    const std::wstring program = commandLine.substr(0, commandLine.find(L' '));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (done()) return true;
        Sleep(10);
    }
    return false;
}

// A host command line: the program, then each path as a quoted host path.
inline std::wstring hostCommand(std::wstring command, std::initializer_list<std::filesystem::path> paths) {
    for (const std::filesystem::path& path : paths) command.append(L" \"").append(hostPath(path)).append(L"\"");
    return command;
}
#endif

}  // namespace parvelo::testsupport
