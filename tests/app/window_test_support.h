// Support for the tests of the window's frame, controls, layout and painting:
// a real main window made by the program's own code, sized by its client area.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "tests/app/search_window_fixture.h"

namespace parvelo::testsupport {

// A main window on the test's thread. Shown only when a test reads pixels:
// under Wine without a window manager, hiding a shown window costs two seconds.
class WindowUnderTest {
public:
    explicit WindowUnderTest(bool shown = false) : record(GetModuleHandleW(nullptr)) {
        prepareUiThread();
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

}  // namespace parvelo::testsupport
