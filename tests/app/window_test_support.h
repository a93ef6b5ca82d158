// The window tests' support: a real main window made by the program's own
// code on the test's thread, a bounded message pump that applies the
// program's loop rules, a closer for the modal boxes that the window opens,
// and readers of the result list.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "search/records.h"
#include "tests/support/wine.h"

namespace parvelo::testsupport {

// The common-control classes for this thread.
inline void registerControlClasses() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

// A result row as the worker hands it over: name in folder, hits times.
inline SearchHit makeHit(const std::u16string& folder, const std::u16string& name, std::uint64_t hits) {
    SearchHit hit;
    hit.folder = folder;
    hit.fileName = name;
    hit.path = folder + u"\\" + name;
    hit.hits = hits;
    hit.hitsText = decimalText(hits);
    return hit;
}

// COM (apartment-threaded) and the common-control classes for this thread, as the process entry has them.
inline void prepareUiThread() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    registerControlClasses();
}

// In the runs at another DPI (window_dpi_test.sh names it in
// PARVELO_EXPECTED_DPI) each window test program holds one more test: that it
// really runs at that DPI. Elsewhere there is no such test.
class RunsAtTheDpiItWasStartedFor : public ::testing::Test {
public:
    explicit RunsAtTheDpiItWasStartedFor(UINT expected) : expected_(expected) {}
    void TestBody() override { EXPECT_EQ(GetDpiForSystem(), expected_); }

private:
    UINT expected_;
};

inline const bool dpiRunChecked = [] {
    const char* expected = std::getenv("PARVELO_EXPECTED_DPI");
    if (expected == nullptr) return false;
    const auto dpi = static_cast<UINT>(std::atoi(expected));
    ::testing::RegisterTest("DpiRun", "RunsAtTheDpiItWasStartedFor", nullptr, nullptr, __FILE__, __LINE__,
                            [dpi]() -> ::testing::Test* { return new RunsAtTheDpiItWasStartedFor(dpi); });
    return true;
}();

// A main window on the test's thread, COM left as the thread has it. Shown
// when a test reads pixels or moves the focus: under Wine without a window
// manager, hiding a shown window costs two seconds.
class WindowUnderTest {
public:
    explicit WindowUnderTest(bool shown = false) : record(GetModuleHandleW(nullptr)) {
        registerControlClasses();
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &existing)) {
            EXPECT_TRUE(registerMainWindowClass(GetModuleHandleW(nullptr)));
        }
        EXPECT_NE(createMainWindow(record), nullptr);
        if (shown) {
            // On screen whole and above other tests' windows, so that every pixel is painted.
            SetWindowPos(record.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
            ShowWindow(record.window, SW_SHOWNORMAL);
            UpdateWindow(record.window);
        }
    }
    ~WindowUnderTest() {
        if (IsWindow(record.window)) DestroyWindow(record.window);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_QUIT) DispatchMessageW(&message);
        }
    }
    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;

    MainWindow* operator->() { return &record; }
    const MainWindow* operator->() const { return &record; }

    // Resizes the window so that its client area is width x height pixels;
    // the program's minimum track size is lifted for the call when asked.
    void setClientSize(int width, int height, bool belowMinimum = false) {
        RECT outer{0, 0, width, height};
        AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongPtrW(record.window, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongPtrW(record.window, GWL_EXSTYLE)),
                                 GetDpiForWindow(record.window));
        WNDPROC original = nullptr;
        if (belowMinimum) {
            original = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(record.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&noMinimumProc)));
            originalProc() = original;
        }
        SetWindowPos(record.window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
        if (belowMinimum) SetWindowLongPtrW(record.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RECT client{};
        GetClientRect(record.window, &client);
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height);
    }

    // The window's DPI as a move to another monitor changes it.
    void changeDpi(UINT dpi) {
        RECT outer{};
        GetWindowRect(record.window, &outer);
        SendMessageW(record.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&outer));
    }

    // A control's rectangle in the client coordinates of the main window.
    RECT placeOf(HWND control) const {
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(HWND_DESKTOP, record.window, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    MainWindow record;

private:
    static WNDPROC& originalProc() {
        static WNDPROC proc = nullptr;
        return proc;
    }
    static LRESULT CALLBACK noMinimumProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const LRESULT result = CallWindowProcW(originalProc(), window, message, wParam, lParam);
        if (message == WM_GETMINMAXINFO) {
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{1, 1};
        }
        return result;
    }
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

// Whether the link's target answers for it (or, with answers false, no longer does).
inline bool linkAnswers(const std::filesystem::path& link, bool answers) {
    return (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) == answers;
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
            made_ = runHostProgram(hostCommand(L"/bin/ln -s", {target_, link_}),
                                   [&] { return linkAnswers(link_, true); });
        });
    }
    ~SymbolicLink() {
        if (!made_) return;
        if (!runningUnderWine()) {
            RemoveDirectoryW(link_.c_str());
            return;
        }
        withTarget([&] {
            runHostProgram(hostCommand(L"/bin/rm -f", {link_}), [&] { return linkAnswers(link_, false); });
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
