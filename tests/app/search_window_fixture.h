// Shared by the window tests of searching: a real main window on the test's
// thread, a bounded message pump that applies the program's loop rules, a
// closer for the modal boxes that the window opens, and fixture helpers.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_window.h"

namespace parvelo::testsupport {

// COM (apartment-threaded) and the common-control classes for this thread.
inline void prepareUiThread() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

// One real main window, shown, with its record.
class TestWindow {
public:
    TestWindow() : record(GetModuleHandleW(nullptr)) {
        static const bool registered = registerMainWindowClass(GetModuleHandleW(nullptr));
        EXPECT_TRUE(registered);
        createMainWindow(record);
        EXPECT_NE(record.window, nullptr);
        ShowWindow(record.window, SW_SHOWNORMAL);
        UpdateWindow(record.window);
    }
    ~TestWindow() {
        if (IsWindow(record.window)) DestroyWindow(record.window);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    MainWindow* operator->() { return &record; }
    MainWindow record;
};

// Dispatches this thread's messages as the program's loop does (Enter rules,
// dialog navigation) until done() holds or timeoutMs passes; true when done()
// held. WM_QUIT is swallowed.
inline bool pumpUntil(MainWindow& record, const std::function<bool()>& done, int timeoutMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            if (applyEnterRules(record, message)) {
                if (done()) return true;
                continue;
            }
            if (IsWindow(record.window) && IsDialogMessageW(record.window, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (done()) return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Pumps for a while, e.g. to let a few poll ticks pass.
inline void pumpFor(MainWindow& record, int milliseconds) {
    pumpUntil(record, [] { return false; }, milliseconds);
}

// A shown window of the dialog class ("#32770"): message boxes and dialogs.
inline bool isVisibleDialog(HWND candidate) {
    wchar_t className[16] = {};
    GetClassNameW(candidate, className, 16);
    return IsWindowVisible(candidate) && std::wstring(className) == L"#32770";
}

// The first shown dialog-class window of this thread, or null.
inline HWND findThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM result) -> BOOL {
            if (!isVisibleDialog(candidate)) return TRUE;
            *reinterpret_cast<HWND*>(result) = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What the closer saw of a modal box.
struct SeenBox {
    bool seen = false;
    std::wstring text;     // the message text
    std::wstring caption;  // the window caption
    HWND owner = nullptr;
    HICON icon = nullptr;
    bool stayedOpen = false;  // the action did not close it; it was cancelled later
};

// Acts on the next dialog-class window ("#32770") that this thread shows:
// a thread timer, dispatched by the box's own modal loop, records the box
// and then runs `act` on it (by default: presses OK). One per thread.
class BoxCloser {
public:
    using Action = std::function<void(HWND box)>;
    explicit BoxCloser(Action act = pressButton(IDOK)) : act_(std::move(act)) {
        active_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &BoxCloser::onTimer);
    }
    ~BoxCloser() {
        KillTimer(nullptr, timer_);
        active_ = nullptr;
    }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    const SeenBox& box() const { return seen_; }

    static Action pressButton(int id) {
        return [id](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    }

private:
    static BOOL CALLBACK cancelBox(HWND candidate, LPARAM) {
        if (isVisibleDialog(candidate)) {
            PostMessageW(candidate, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            PostMessageW(candidate, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        BoxCloser* self = active_;
        if (self == nullptr) return;
        if (self->seen_.seen) {
            // The action did not close it: cancel it and every box it may have
            // opened in turn, so that no test hangs in a modal loop.
            if (IsWindow(self->box_) && ++self->ticksAfterAct_ > 100) {
                self->seen_.stayedOpen = true;
                EnumThreadWindows(GetCurrentThreadId(), &BoxCloser::cancelBox, 0);
            }
            return;
        }
        const HWND box = findThreadDialog();
        if (box == nullptr) return;
        self->seen_.seen = true;
        self->seen_.caption = readControlText(box);
        self->seen_.text = readControlText(GetDlgItem(box, 0xFFFF));
        self->seen_.owner = GetWindow(box, GW_OWNER);
        // The icon's static: 1088 in Wine's template, 20 in Windows'.
        for (int id : {1088, 20}) {
            if (HWND icon = GetDlgItem(box, id)) {
                self->seen_.icon = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
                break;
            }
        }
        self->box_ = box;
        self->act_(box);
    }

    Action act_;
    SeenBox seen_;
    HWND box_ = nullptr;
    int ticksAfterAct_ = 0;
    UINT_PTR timer_ = 0;
    static inline BoxCloser* active_ = nullptr;
};

inline bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Runs a program and waits (bounded) for its end; its exit code, or -1.
inline int runProgram(const std::wstring& application, std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Wine's own export: the host path of a Windows path whose folder exists.
inline std::wstring hostPath(const std::filesystem::path& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    char* folder = toUnix ? toUnix(absolute.parent_path().c_str()) : nullptr;
    if (folder == nullptr) return {};
    std::string text = folder;
    HeapFree(GetProcessHeap(), 0, folder);
    text += "/" + absolute.filename().string();
    return std::wstring(text.begin(), text.end());
}

// Waits (bounded) until the link's target answers for it, or no longer does.
inline bool awaitLinkAnswers(const std::filesystem::path& link, bool answers) {
    for (int round = 0; round < 500; ++round) {
        if ((GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) == answers) return true;
        Sleep(10);
    }
    return false;
}

// A symbolic link to a folder (which need not exist) for the life of the
// object. Under Wine, whose CreateSymbolicLinkW makes no link, the host's ln
// and rm do the work; Wine gives no usable handle for a host process and
// hides a link whose target is missing, so each step is awaited while the
// target exists, and a missing target is made only for that moment.
class SymbolicLink {
public:
    SymbolicLink(std::filesystem::path link, std::filesystem::path target)
        : link_(std::move(link)), target_(std::move(target)) {
        if (!runningUnderWine()) {
            made_ = CreateSymbolicLinkW(link_.c_str(), target_.c_str(),
                                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
            return;
        }
        withTarget([&] {
            runProgram(L"Z:\\bin\\ln", L"/bin/ln -s \"" + hostPath(target_) + L"\" \"" + hostPath(link_) + L"\"");
            made_ = awaitLinkAnswers(link_, true);
        });
    }
    ~SymbolicLink() {
        if (!made_) return;
        if (!runningUnderWine()) {
            RemoveDirectoryW(link_.c_str());
            return;
        }
        withTarget([&] {
            runProgram(L"Z:\\bin\\rm", L"/bin/rm -f \"" + hostPath(link_) + L"\"");
            awaitLinkAnswers(link_, false);
        });
    }
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    bool made() const { return made_; }

private:
    template <class Step>
    void withTarget(Step step) {
        const bool existed = std::filesystem::exists(target_);
        if (!existed) std::filesystem::create_directory(target_);
        step();
        if (!existed) std::filesystem::remove(target_);
    }
    std::filesystem::path link_;
    std::filesystem::path target_;
    bool made_ = false;
};

// Left-clicks a push button or check box as the user would, through BM_CLICK.
inline void click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }

inline int listItemCount(const MainWindow& record) {
    return static_cast<int>(SendMessageW(record.resultList, LVM_GETITEMCOUNT, 0, 0));
}

inline int selectedRow(const MainWindow& record) {
    return static_cast<int>(
        SendMessageW(record.resultList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

inline void selectRow(const MainWindow& record, int row) {
    LVITEMW item{};
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(record.resultList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// A cell's text as the list view shows it.
inline std::wstring cellText(const MainWindow& record, int row, int column) {
    wchar_t buffer[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    SendMessageW(record.resultList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

}  // namespace parvelo::testsupport
