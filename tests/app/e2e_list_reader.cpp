// Reads a running Parvelo window for the end-to-end test. Usage:
//   e2e_list_reader <folder text> [close | focus]
// The window is the one whose folder field holds <folder text> (other tests
// may run their own windows beside it). Prints, as UTF-8 lines, the state of
// its start button and the rows of its result list (read through
// LVM_GETITEMTEXTW with memory in the window's process):
//   term <text of the term field>
//   button <caption>|<enabled 0/1>|<centre x>|<centre y on the screen>
//   row <file name>|<hits>|<folder>
// With "close", posts WM_CLOSE to it instead; with "focus", prints
//   focus <control id of the window's control that holds the keyboard focus, 0 for none>
// Exit code 0 when the window was found, 1 otherwise.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

void printUtf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// One cell through a buffer and an LVITEMW that live in the list's process.
std::wstring remoteCell(HWND list, HANDLE process, void* remote, int row, int column) {
    constexpr int kChars = 1024;
    auto* remoteItem = static_cast<LVITEMW*>(remote);
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(LVITEMW));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = remoteText;
    item.cchTextMax = kChars;
    WriteProcessMemory(process, remoteItem, &item, sizeof item, nullptr);
    const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remoteItem));
    std::wstring text(kChars, L'\0');
    ReadProcessMemory(process, remoteText, text.data(), kChars * sizeof(wchar_t), nullptr);
    text.resize(static_cast<std::size_t>(length > 0 && length < kChars ? length : 0));
    return text;
}

}  // namespace

struct Search {
    const wchar_t* folder;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND candidate, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t className[32] = {};
    GetClassNameW(candidate, className, 32);
    // GetWindowTextW does not ask a control of another process; WM_GETTEXT does.
    wchar_t folder[1024] = {};
    SendMessageW(GetDlgItem(candidate, 200), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(folder));
    if (std::wstring(className) == L"ParveloWindow" && std::wstring(folder) == search->folder) {
        search->found = candidate;
        return FALSE;
    }
    return TRUE;
}

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) return 2;
    Search search{arguments[1], nullptr};
    EnumWindows(&matchWindow, reinterpret_cast<LPARAM>(&search));
    HWND window = search.found;
    if (window == nullptr) return 1;
    if (count > 2 && std::wstring(arguments[2]) == L"close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (count > 2 && std::wstring(arguments[2]) == L"focus") {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        const bool known = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) &&
                           thread.hwndFocus != nullptr && GetParent(thread.hwndFocus) == window;
        printUtf8(L"focus " + std::to_wstring(known ? GetDlgCtrlID(thread.hwndFocus) : 0) + L"\n");
        return 0;
    }
    wchar_t term[1024] = {};
    SendMessageW(GetDlgItem(window, 202), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(term));
    printUtf8(L"term " + std::wstring(term) + L"\n");
    HWND button = GetDlgItem(window, 206);
    wchar_t caption[128] = {};
    SendMessageW(button, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(caption));
    RECT area{};
    GetWindowRect(button, &area);
    printUtf8(L"button " + std::wstring(caption) + L"|" + (IsWindowEnabled(button) ? L"1" : L"0") + L"|" +
              std::to_wstring((area.left + area.right) / 2) + L"|" + std::to_wstring((area.top + area.bottom) / 2) +
              L"\n");

    HWND list = GetDlgItem(window, 207);
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return 1;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + 1024 * sizeof(wchar_t), MEM_COMMIT,
                                  PAGE_READWRITE);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows && remote != nullptr; ++row) {
        printUtf8(L"row " + remoteCell(list, process, remote, row, 0) + L"|" + remoteCell(list, process, remote, row, 1) +
                  L"|" + remoteCell(list, process, remote, row, 2) + L"\n");
    }
    if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return 0;
}
