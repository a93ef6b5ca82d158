// Placement of the controls and columns at every size and DPI, the size of
// the window, its minimum track size and the reactions to WM_SIZE and
// WM_DPICHANGED. Runs at whatever DPI the Wine prefix has (window_dpi_test.sh
// runs it again at 120 and 144 dpi).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

using testsupport::WindowUnderTest;

int s(int v, UINT dpi) { return MulDiv(v, static_cast<int>(dpi), 96); }

struct Rect {
    int x, y, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

Rect toRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

int columnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
}

// The nine placements in pixels for a logical client size w x h.
std::vector<Rect> expectedPlaces(int w, int h, UINT dpi) {
    auto scaled = [dpi](int x, int y, int width, int height) {
        return Rect{s(x, dpi), s(y, dpi), s(width, dpi), s(height, dpi)};
    };
    return {
        scaled(40, 116, std::max(w - 236, 1), 27), scaled(w - 183, 113, 143, 33),
        scaled(40, 174, std::max(w - 236, 1), 27), scaled(w - 183, 171, 143, 33),
        scaled(40, 220, 207, 27),                  scaled(263, 220, 145, 27),
        scaled(418, 220, std::max(w - 458, 1), 27), scaled(38, 405, std::max(w - 76, 1), std::max(h - 463, 1)),
        scaled(w - 149, 366, 110, 31),
    };
}

std::vector<HWND> controlsInTableOrder(MainWindow& record) {
    return {record.folderEdit,  record.browseButton,    record.termEdit,
            record.startButton, record.subfoldersCheck, record.filterCheck,
            record.patternEdit, record.resultList,      record.openButton};
}

class WindowLayout : public ::testing::Test {};

TEST_F(WindowLayout, RunsAtTheDpiItWasStartedFor) {
    // Set by window_dpi_test.sh, which runs this program in a prefix of another DPI.
    if (const char* expected = std::getenv("PARVELO_EXPECTED_DPI")) {
        EXPECT_EQ(GetDpiForSystem(), static_cast<UINT>(std::atoi(expected)));
    }
}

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
    const UINT systemDpi = GetDpiForWindow(window->window);
    struct Case {
        UINT dpi;
        int clientWidth, clientHeight;  // pixels
    };
    const Case cases[] = {
        {systemDpi, s(1000, systemDpi), s(700, systemDpi)},
        {systemDpi, s(900, systemDpi) + 1, s(640, systemDpi) + 1},  // fits a 1600 x 1200 screen at 144 dpi
        {96, 660, 600},
        {120, 1100, 900},
        {144, 1500, 1000},
        {144, 1111, 777},  // below 660 x 500 logical: clamped
        {96, 500, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, client " << c.clientWidth << " x " << c.clientHeight);
        if (window->dpi != c.dpi) window.changeDpi(c.dpi);
        ASSERT_EQ(window->dpi, c.dpi);
        window.setClientSize(c.clientWidth, c.clientHeight, true);

        const int w = std::max(MulDiv(c.clientWidth, 96, static_cast<int>(c.dpi)), 660);
        const int h = std::max(MulDiv(c.clientHeight, 96, static_cast<int>(c.dpi)), 500);
        EXPECT_EQ(window->logicalWidth, w);
        EXPECT_EQ(window->logicalHeight, h);
        const std::vector<Rect> expected = expectedPlaces(w, h, c.dpi);
        const std::vector<HWND> controls = controlsInTableOrder(window.record);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(toRect(window.placeOf(controls[i])), expected[i]) << "control " << i;
        }

        RECT listClient{};
        GetClientRect(window->resultList, &listClient);
        const int available = std::max(
            static_cast<int>(listClient.right) - GetSystemMetricsForDpi(SM_CXVSCROLL, c.dpi), s(360, c.dpi));
        const int rest = available - s(82, c.dpi);
        EXPECT_EQ(columnWidth(window->resultList, 0), rest * 47 / 100);
        EXPECT_EQ(columnWidth(window->resultList, 1), s(82, c.dpi));
        EXPECT_EQ(columnWidth(window->resultList, 2), rest - rest * 47 / 100);
    }
}

TEST_F(WindowLayout, WorkedNumbers) {
    WindowUnderTest window;
    if (window->dpi != 96) window.changeDpi(96);

    // 96 dpi, W = 660.
    window.setClientSize(660, 600, true);
    EXPECT_EQ(toRect(window.placeOf(window->folderEdit)).width, 424);
    EXPECT_EQ(toRect(window.placeOf(window->browseButton)).x, 477);
    EXPECT_EQ(toRect(window.placeOf(window->patternEdit)).width, 202);
    EXPECT_EQ(toRect(window.placeOf(window->resultList)), (Rect{38, 405, 584, 600 - 463}));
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
    EXPECT_EQ(toRect(window.placeOf(window->resultList)), (Rect{38, 405, 584, 37}));
    EXPECT_EQ(toRect(window.placeOf(window->browseButton)).x, 477);

    // 144 dpi, a client area of 1500 x 1000 pixels: W = 1000, H = 667.
    window.changeDpi(144);
    window.setClientSize(1500, 1000, true);
    EXPECT_EQ(window->logicalWidth, 1000);
    EXPECT_EQ(window->logicalHeight, 667);
    EXPECT_EQ(toRect(window.placeOf(window->folderEdit)).width, 1146);
    EXPECT_EQ(toRect(window.placeOf(window->resultList)), (Rect{57, 608, 1386, 306}));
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
    window.setClientSize(s(900, window->dpi), s(650, window->dpi));
    EXPECT_EQ(window->logicalWidth, 900);
    MoveWindow(window->resultList, 0, 0, 5, 5, FALSE);
    EXPECT_EQ(SendMessageW(window->window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1, 1)), 0);
    EXPECT_EQ(window->logicalWidth, 900);
    EXPECT_EQ(window->logicalHeight, 650);
    EXPECT_EQ(toRect(window.placeOf(window->resultList)), expectedPlaces(900, 650, window->dpi)[7]);
}

TEST_F(WindowLayout, DpiChangeRemakesFontsMovesTheWindowAndLaysOut) {
    WindowUnderTest window;
    const UINT newDpi = window->dpi == 144 ? 120 : 144;
    const HFONT oldFont = window->uiFont;
    // Not below the minimum track size, which follows the window's real DPI.
    const int height = std::max(s(700, newDpi), MulDiv(620, static_cast<int>(GetDpiForWindow(window->window)), 96));
    RECT suggested{40, 30, 40 + s(1000, newDpi), 30 + height};
    EXPECT_EQ(SendMessageW(window->window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);
    EXPECT_EQ(window->dpi, newDpi);
    EXPECT_NE(window->uiFont, oldFont);
    EXPECT_EQ(GetObjectType(oldFont), 0u) << "the old font is deleted";
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(window->openButton, WM_GETFONT, 0, 0)), window->uiFont);
    EXPECT_EQ(LOWORD(SendMessageW(window->patternEdit, EM_GETMARGINS, 0, 0)), s(8, newDpi));

    RECT outer{};
    GetWindowRect(window->window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested));
    RECT client{};
    GetClientRect(window->window, &client);
    const int w = std::max(MulDiv(client.right, 96, static_cast<int>(newDpi)), 660);
    const int h = std::max(MulDiv(client.bottom, 96, static_cast<int>(newDpi)), 500);
    EXPECT_EQ(window->logicalWidth, w);
    EXPECT_EQ(window->logicalHeight, h);
    EXPECT_EQ(toRect(window.placeOf(window->termEdit)), expectedPlaces(w, h, newDpi)[2]);
}

}  // namespace
}  // namespace parvelo
