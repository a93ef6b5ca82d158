// Stands in for a PDF program in the window tests: registered as the "open"
// command of .pdf, it writes the path it was given to the record file.
// Usage: open_recorder <record file> <path>
#include <windows.h>

#include <shellapi.h>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) return 2;
    // Written beside the record file and then renamed, so a reader never sees half of it.
    wchar_t partial[MAX_PATH + 8] = {};
    lstrcpynW(partial, arguments[1], MAX_PATH);
    lstrcatW(partial, L".part");
    HANDLE record = CreateFileW(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(lstrlenW(arguments[2]) * sizeof(wchar_t));
    const BOOL ok = WriteFile(record, arguments[2], bytes, &written, nullptr);
    CloseHandle(record);
    const bool complete = ok && written == bytes && MoveFileExW(partial, arguments[1], MOVEFILE_REPLACE_EXISTING);
    LocalFree(arguments);
    return complete ? 0 : 4;
}
