// Placement of the controls and columns at every size and DPI, the size of
// the window, its minimum track size and the reactions to WM_SIZE and
// WM_DPICHANGED. Runs at whatever DPI the Wine prefix has (window_dpi_test.sh
// runs it again at 120 and 144 dpi).
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"
#include "tests/app/worked_layouts.h"

namespace parvelo {
namespace {

using testsupport::WindowUnderTest;

int s(int v, UINT dpi) { return MulDiv(v, static_cast<int>(dpi), 96); }

using testsupport::Place;

Place toPlace(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

int columnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
}

const testsupport::WorkedLayout& workedLayout(const char* name) {
    for (const auto& worked : testsupport::kWorkedLayouts) {
        if (std::string(worked.name) == name) return worked;
    }
    throw std::logic_error(name);
}

class WindowLayout : public ::testing::Test {};

TEST_F(WindowLayout, WindowIsCreatedAtItsScaledSize) {
    WindowUnderTest window;
    const int systemDpi = static_cast<int>(GetDpiForSystem());
    RECT outer{};
    GetWindowRect(window->window, &outer);
    EXPECT_EQ(outer.right - outer.left, MulDiv(1000, systemDpi, 96));
    EXPECT_EQ(outer.bottom - outer.top, MulDiv(720, systemDpi, 96));
    EXPECT_EQ(window->dpi, GetDpiForWindow(window->window));
    const struct {
        int dpi, width, height;
    } worked[] = {{96, 1000, 720}, {120, 1250, 900}, {144, 1500, 1080}};
    for (const auto& w : worked) {
        if (w.dpi == systemDpi) {
            EXPECT_EQ(outer.right - outer.left, w.width);
            EXPECT_EQ(outer.bottom - outer.top, w.height);
        }
    }
    EXPECT_EQ(GetWindowLongPtrW(window->window, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN),
              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    EXPECT_TRUE(GetWindowLongPtrW(window->window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_EQ(readControlText(window->window), L"Parvelo");

    wchar_t className[32] = {};
    GetClassNameW(window->window, className, 32);
    EXPECT_STREQ(className, L"ParveloWindow");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"ParveloWindow", &windowClass));
    EXPECT_EQ(windowClass.style, 0u);
    EXPECT_EQ(windowClass.hbrBackground, nullptr);
    EXPECT_NE(windowClass.hIcon, nullptr);
    ICONINFO small{};
    ASSERT_TRUE(GetIconInfo(windowClass.hIconSm, &small));
    BITMAP bitmap{};
    GetObjectW(small.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 16) << "the small icon is not scaled";
    DeleteObject(small.hbmColor);
    DeleteObject(small.hbmMask);
}

TEST_F(WindowLayout, ControlsFollowTheClientSizeAtEveryDpi) {
    WindowUnderTest window;
    // The hits column at 96, 120 and 144 dpi: 82, 102.5 -> 103, 123.
    const struct {
        UINT dpi;
        int hitsWidth;
    } hitsColumns[] = {{96, 82}, {120, 103}, {144, 123}};
    for (const auto& worked : testsupport::kWorkedLayouts) {
        SCOPED_TRACE(worked.name);
        if (window->dpi != worked.dpi) window.changeDpi(worked.dpi);
        ASSERT_EQ(window->dpi, worked.dpi);
        window.setClientSize(worked.clientWidth, worked.clientHeight, true);

        EXPECT_EQ(window->logicalWidth, worked.logicalWidth);
        EXPECT_EQ(window->logicalHeight, worked.logicalHeight);
        const testsupport::ControlPlaces& want = worked.controls;
        EXPECT_EQ(toPlace(window.placeOf(window->folderEdit)), want.folderEdit);
        EXPECT_EQ(toPlace(window.placeOf(window->browseButton)), want.browseButton);
        EXPECT_EQ(toPlace(window.placeOf(window->termEdit)), want.termEdit);
        EXPECT_EQ(toPlace(window.placeOf(window->startButton)), want.startButton);
        EXPECT_EQ(toPlace(window.placeOf(window->subfoldersCheck)), want.subfoldersCheck);
        EXPECT_EQ(toPlace(window.placeOf(window->filterCheck)), want.filterCheck);
        EXPECT_EQ(toPlace(window.placeOf(window->patternEdit)), want.patternEdit);
        EXPECT_EQ(toPlace(window.placeOf(window->openButton)), want.openButton);
        EXPECT_EQ(toPlace(window.placeOf(window->resultList)), want.resultList);

        // The widths fill the list but for a scroll bar's width, shown or not.
        RECT listClient{};
        GetClientRect(window->resultList, &listClient);
        const int available = listClient.right - GetSystemMetricsForDpi(SM_CXVSCROLL, worked.dpi);
        ASSERT_GT(available, s(360, worked.dpi)) << "no case here is clamped";
        for (const auto& hits : hitsColumns) {
            if (hits.dpi == worked.dpi) {
                EXPECT_EQ(columnWidth(window->resultList, 1), hits.hitsWidth);
            }
        }
        EXPECT_EQ(columnWidth(window->resultList, 0) + columnWidth(window->resultList, 1) +
                      columnWidth(window->resultList, 2),
                  available);
    }
}

TEST_F(WindowLayout, WorkedNumbers) {
    WindowUnderTest window;
    if (window->dpi != 96) window.changeDpi(96);

    // 96 dpi, W = 660.
    window.setClientSize(660, 600, true);
    EXPECT_EQ(toPlace(window.placeOf(window->folderEdit)).width, 424);
    EXPECT_EQ(toPlace(window.placeOf(window->browseButton)).x, 477);
    EXPECT_EQ(toPlace(window.placeOf(window->patternEdit)).width, 202);
    EXPECT_EQ(toPlace(window.placeOf(window->resultList)), (Place{38, 405, 584, 137}));
    RECT listClient{};
    GetClientRect(window->resultList, &listClient);
    if (listClient.right == 584 && GetSystemMetricsForDpi(SM_CXVSCROLL, 96) == 17) {
        EXPECT_EQ(columnWidth(window->resultList, 0), 227);
        EXPECT_EQ(columnWidth(window->resultList, 1), 82);
        EXPECT_EQ(columnWidth(window->resultList, 2), 258);
    }

    // Smaller than 660 x 500 logical: laid out as for 660 x 500.
    window.setClientSize(600, 450, true);
    EXPECT_EQ(window->logicalWidth, 660);
    EXPECT_EQ(window->logicalHeight, 500);
    EXPECT_EQ(toPlace(window.placeOf(window->resultList)), (Place{38, 405, 584, 37}));
    EXPECT_EQ(toPlace(window.placeOf(window->browseButton)).x, 477);

    // 144 dpi, a client area of 1500 x 1000 pixels: W = 1000, H = 667.
    window.changeDpi(144);
    window.setClientSize(1500, 1000, true);
    EXPECT_EQ(window->logicalWidth, 1000);
    EXPECT_EQ(window->logicalHeight, 667);
    EXPECT_EQ(toPlace(window.placeOf(window->folderEdit)).width, 1146);
    EXPECT_EQ(toPlace(window.placeOf(window->resultList)), (Place{57, 608, 1386, 306}));
}

TEST_F(WindowLayout, MinimumTrackSizeFollowsTheWindowsDpi) {
    WindowUnderTest window;
    const int current = static_cast<int>(GetDpiForWindow(window->window));
    MINMAXINFO info{};
    info.ptMaxSize = POINT{111, 222};
    info.ptMaxPosition = POINT{3, 4};
    info.ptMaxTrackSize = POINT{5555, 6666};
    EXPECT_EQ(SendMessageW(window->window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, MulDiv(690, current, 96));
    EXPECT_EQ(info.ptMinTrackSize.y, MulDiv(620, current, 96));
    if (current == 144) {
        EXPECT_EQ(info.ptMinTrackSize.x, 1035);
        EXPECT_EQ(info.ptMinTrackSize.y, 930);
    }
    EXPECT_EQ(info.ptMaxSize.x, 111);
    EXPECT_EQ(info.ptMaxPosition.y, 4);
    EXPECT_EQ(info.ptMaxTrackSize.x, 5555);

    // The stored DPI does not count: the window's own does.
    window.changeDpi(current == 144 ? 96 : 144);
    EXPECT_EQ(SendMessageW(window->window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, MulDiv(690, current, 96));

    // Resizing below it is refused by the system.
    SetWindowPos(window->window, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    RECT outer{};
    GetWindowRect(window->window, &outer);
    EXPECT_EQ(outer.right - outer.left, MulDiv(690, current, 96));
    EXPECT_EQ(outer.bottom - outer.top, MulDiv(620, current, 96));
}

TEST_F(WindowLayout, MinimisingKeepsTheLayoutAndRestoringRedoesIt) {
    WindowUnderTest window;
    const int w = window->logicalWidth;
    const int h = window->logicalHeight;
    const RECT before = window.placeOf(window->resultList);

    EXPECT_EQ(SendMessageW(window->window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0)), 0);
    EXPECT_EQ(window->logicalWidth, w);
    EXPECT_EQ(window->logicalHeight, h);
    const RECT after = window.placeOf(window->resultList);
    EXPECT_TRUE(EqualRect(&before, &after));

    // Any other WM_SIZE lays out from the real client area, whatever lParam says.
    const testsupport::WorkedLayout& worked = workedLayout("96 dpi, 1000 x 700");
    if (window->dpi != worked.dpi) window.changeDpi(worked.dpi);
    window.setClientSize(worked.clientWidth, worked.clientHeight, true);
    EXPECT_EQ(window->logicalWidth, 1000);
    MoveWindow(window->resultList, 0, 0, 5, 5, FALSE);
    EXPECT_EQ(SendMessageW(window->window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1, 1)), 0);
    EXPECT_EQ(window->logicalWidth, 1000);
    EXPECT_EQ(window->logicalHeight, 700);
    EXPECT_EQ(toPlace(window.placeOf(window->resultList)), worked.controls.resultList);
}

TEST_F(WindowLayout, DpiChangeRemakesFontsMovesTheWindowAndLaysOut) {
    WindowUnderTest window;
    const testsupport::WorkedLayout& worked =
        workedLayout(window->dpi == 144 ? "120 dpi, 1100 x 900" : "144 dpi, 1500 x 1000");
    const UINT newDpi = worked.dpi;
    const HFONT oldFont = window->uiFont.get();
    // The outer rectangle around the worked client size, at the window's real DPI.
    RECT suggested{40, 30, 40 + worked.clientWidth, 30 + worked.clientHeight};
    AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongPtrW(window->window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(window->window, GWL_EXSTYLE)),
                             GetDpiForWindow(window->window));
    EXPECT_EQ(SendMessageW(window->window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);
    EXPECT_EQ(window->dpi, newDpi);
    EXPECT_NE(window->uiFont.get(), oldFont);
    EXPECT_EQ(GetObjectType(oldFont), 0u) << "the old font is deleted";
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(window->openButton, WM_GETFONT, 0, 0)), window->uiFont.get());
    EXPECT_EQ(LOWORD(SendMessageW(window->patternEdit, EM_GETMARGINS, 0, 0)), s(8, newDpi));

    RECT outer{};
    GetWindowRect(window->window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested));
    RECT client{};
    GetClientRect(window->window, &client);
    ASSERT_EQ(client.right, worked.clientWidth);
    ASSERT_EQ(client.bottom, worked.clientHeight);
    EXPECT_EQ(window->logicalWidth, worked.logicalWidth);
    EXPECT_EQ(window->logicalHeight, worked.logicalHeight);
    EXPECT_EQ(toPlace(window.placeOf(window->termEdit)), worked.controls.termEdit);
    EXPECT_EQ(toPlace(window.placeOf(window->resultList)), worked.controls.resultList);
}

}  // namespace
}  // namespace parvelo
