// The main window as created: its nine controls with their attributes, the
// fonts, the Tab order, the filter box and the system-menu entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

using testsupport::WindowUnderTest;

class WindowControls : public ::testing::Test {};

std::wstring className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

LONG_PTR styleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR extendedStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

std::wstring cueBanner(HWND edit) {
    wchar_t cue[128] = {};
    SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 128);
    return cue;
}

TEST_F(WindowControls, NineControlsInCreationOrderWithTheirAttributes) {
    WindowUnderTest window;
    struct Expected {
        HWND control;
        int id;
        const wchar_t* className;
        LONG_PTR styles;
        LONG_PTR extendedStyles;
        const wchar_t* text;
    };
    const LONG_PTR common = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const Expected expected[] = {
        {window->folderEdit, IDC_FOLDER, L"Edit", common | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L""},
        {window->browseButton, IDC_BROWSE, L"Button", common | BS_OWNERDRAW, 0, L"Ordner wählen …"},
        {window->termEdit, IDC_TERM, L"Edit", common | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L""},
        {window->startButton, IDC_START, L"Button", common | BS_OWNERDRAW, 0, L"Suche starten"},
        {window->subfoldersCheck, IDC_SUBFOLDERS, L"Button", common | BS_AUTOCHECKBOX, 0, L"Unterordner durchsuchen"},
        {window->filterCheck, IDC_FILTER, L"Button", common | BS_AUTOCHECKBOX, 0, L"Dateinamen filtern"},
        {window->patternEdit, IDC_PATTERN, L"Edit", common | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L""},
        {window->resultList, IDC_RESULTS, L"SysListView32",
         common | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | LVS_NOSORTHEADER, 0, L""},
        {window->openButton, IDC_OPEN, L"Button", common | BS_OWNERDRAW, 0, L"PDF öffnen"},
    };

    HWND child = GetWindow(window->window, GW_CHILD);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(e.control, nullptr);
        EXPECT_EQ(child, e.control) << "sibling order";
        child = GetWindow(child, GW_HWNDNEXT);
        EXPECT_EQ(GetDlgCtrlID(e.control), e.id);
        EXPECT_EQ(GetParent(e.control), window->window);
        EXPECT_EQ(className(e.control), e.className);
        EXPECT_EQ(styleOf(e.control) & e.styles, e.styles);
        if (e.className == std::wstring(L"Button")) {
            EXPECT_EQ(styleOf(e.control) & BS_TYPEMASK, e.styles & BS_TYPEMASK);
        }
        EXPECT_EQ(extendedStyleOf(e.control) & WS_EX_CLIENTEDGE, e.extendedStyles);
        EXPECT_EQ(readControlText(e.control), e.text);
    }
    EXPECT_EQ(child, nullptr) << "no tenth control";
}

TEST_F(WindowControls, EditsHaveLimitsCueBannersAndMargins) {
    WindowUnderTest window;
    struct Expected {
        HWND edit;
        LRESULT limit;
        const wchar_t* cue;
        bool enabled;
    };
    const Expected expected[] = {
        {window->folderEdit, 0x7FFF, L"Pfad eingeben oder Ordner wählen", true},
        {window->termEdit, 240, L"z. B. map*969", true},
        {window->patternEdit, 260, L"z. B. Dok*", false},
    };
    const int margin = MulDiv(8, static_cast<int>(window->dpi), 96);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.cue);
        EXPECT_EQ(SendMessageW(e.edit, EM_GETLIMITTEXT, 0, 0), e.limit);
        EXPECT_EQ(cueBanner(e.edit), e.cue);
        EXPECT_EQ(IsWindowEnabled(e.edit) != FALSE, e.enabled);
        const LRESULT margins = SendMessageW(e.edit, EM_GETMARGINS, 0, 0);
        EXPECT_EQ(LOWORD(margins), margin);
        EXPECT_EQ(HIWORD(margins), margin);
    }
}

TEST_F(WindowControls, InitialStatesAndFocus) {
    WindowUnderTest window;
    EXPECT_EQ(SendMessageW(window->subfoldersCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(window->filterCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(window->patternEdit));
    EXPECT_FALSE(IsWindowEnabled(window->openButton));
    for (HWND enabled : {window->folderEdit, window->browseButton, window->termEdit, window->startButton,
                         window->subfoldersCheck, window->filterCheck, window->resultList}) {
        EXPECT_TRUE(IsWindowEnabled(enabled));
    }
    EXPECT_EQ(GetFocus(), window->folderEdit);
    EXPECT_EQ(window->statusText, L"Bereit. Ein Doppelklick öffnet das gefundene PDF.");
    EXPECT_FALSE(window->searching);
    EXPECT_NE(window->headerIcon, nullptr);
    EXPECT_NE(window->panelBrush.get(), nullptr);

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(window->headerIcon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 64);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
}

TEST_F(WindowControls, ResultListHasItsStylesColoursAndColumns) {
    WindowUnderTest window;
    HWND list = window->resultList;
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)), kColorPanel);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0)), kColorPanel);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0)), kColorText);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);

    const struct {
        const wchar_t* heading;
        int format;
    } columns[] = {{L"PDF-Datei", LVCFMT_LEFT}, {L"Treffer", LVCFMT_RIGHT}, {L"Ordner", LVCFMT_LEFT}};
    for (int index = 0; index < 3; ++index) {
        wchar_t heading[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = 64;
        ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(heading, columns[index].heading);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, columns[index].format);
    }
    LVCOLUMNW fourth{};
    fourth.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&fourth)));
}

TEST_F(WindowControls, FontsAtEveryDpiAndGivenToAllControls) {
    WindowUnderTest window;
    struct Case {
        UINT dpi;
        LONG heights[5];  // ui, label, title, number, small
    };
    // Halves go away from zero: 22.5 -> 23, 43.5 -> 44, 37.5 -> 38, 19.5 -> 20.
    const Case cases[] = {
        {96, {-15, -15, -29, -25, -13}},
        {120, {-19, -19, -36, -31, -16}},
        {144, {-23, -23, -44, -38, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        window->dpi = c.dpi;
        window->createFonts();
        const HFONT fonts[] = {window->uiFont.get(), window->labelFont.get(), window->titleFont.get(),
                               window->numberFont.get(), window->smallFont.get()};
        const LONG weights[] = {400, 600, 600, 600, 400};
        for (int i = 0; i < 5; ++i) {
            LOGFONTW font{};
            ASSERT_EQ(GetObjectW(fonts[i], sizeof font, &font), static_cast<int>(sizeof font));
            EXPECT_EQ(font.lfHeight, c.heights[i]) << i;
            EXPECT_EQ(font.lfWeight, weights[i]) << i;
            EXPECT_STREQ(font.lfFaceName, L"Segoe UI");
            EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
            EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
            EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
        }
        for (HWND control : {window->folderEdit, window->browseButton, window->termEdit, window->startButton,
                             window->subfoldersCheck, window->filterCheck, window->patternEdit,
                             window->resultList, window->openButton}) {
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), window->uiFont.get());
        }
        const int margin = MulDiv(8, static_cast<int>(c.dpi), 96);
        EXPECT_EQ(LOWORD(SendMessageW(window->termEdit, EM_GETMARGINS, 0, 0)), margin);
    }
}

TEST_F(WindowControls, TheRecordDeletesItsFontsAndBrushWhenItGoes) {
    std::vector<HGDIOBJ> objects;
    {
        WindowUnderTest window;
        window->dpi = 144;
        window->createFonts();  // a second set: the first is already gone
        objects = {window->uiFont.get(),     window->labelFont.get(), window->titleFont.get(),
                   window->numberFont.get(), window->smallFont.get(), window->panelBrush.get()};
        for (HGDIOBJ object : objects) ASSERT_NE(GetObjectType(object), 0u);
    }
    for (HGDIOBJ object : objects) EXPECT_EQ(GetObjectType(object), 0u);
}

// The window's captions are measured for "Segoe UI"; under Wine the test
// prefixes put Liberation Sans, with the same widths as Arial, in its place.
TEST_F(WindowControls, CaptionsFitTheirControlsAtEveryDpi) {
    WindowUnderTest window;
    for (const UINT dpi : {96u, 120u, 144u}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        if (window->dpi != dpi) window.changeDpi(dpi);
        const int focusInset = MulDiv(4, static_cast<int>(dpi), 96);
        // The box and the gap between it and the caption.
        const int checkBox = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + MulDiv(4, static_cast<int>(dpi), 96);
        const struct {
            HWND control;
            HFONT font;
            int beside;  // pixels of the control that the caption cannot use
        } captions[] = {
            {window->subfoldersCheck, window->uiFont.get(), checkBox},
            {window->filterCheck, window->uiFont.get(), checkBox},
            {window->browseButton, window->labelFont.get(), 2 * focusInset},
            {window->startButton, window->labelFont.get(), 2 * focusInset},
            {window->openButton, window->labelFont.get(), 2 * focusInset},
        };
        HDC context = GetDC(window->window);
        for (const auto& c : captions) {
            const std::wstring text = readControlText(c.control);
            SCOPED_TRACE(testing::Message() << "control " << GetDlgCtrlID(c.control));
            const HGDIOBJ previous = SelectObject(context, c.font);
            SIZE extent{};
            GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
            SelectObject(context, previous);
            RECT place{};
            GetWindowRect(c.control, &place);
            EXPECT_LE(extent.cx + c.beside, place.right - place.left);
        }
        ReleaseDC(window->window, context);
    }
}

TEST_F(WindowControls, TabMovesThroughTheEnabledControlsInCreationOrder) {
    WindowUnderTest window;
    auto pressTab = [&](bool shift) {
        if (shift) {
            // Shift+Tab: dialog navigation reads the key state.
            BYTE keys[256] = {};
            GetKeyboardState(keys);
            keys[VK_SHIFT] = 0x80;
            SetKeyboardState(keys);
        }
        MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        const BOOL handled = IsDialogMessageW(window->window, &message);
        if (shift) {
            BYTE keys[256] = {};
            GetKeyboardState(keys);
            keys[VK_SHIFT] = 0;
            SetKeyboardState(keys);
        }
        return handled;
    };
    // Every control enabled, as while a filter is on and a hit is selected.
    EnableWindow(window->patternEdit, TRUE);
    EnableWindow(window->openButton, TRUE);
    const std::vector<HWND> order = {window->folderEdit,  window->browseButton,    window->termEdit,
                                     window->startButton, window->subfoldersCheck, window->filterCheck,
                                     window->patternEdit, window->resultList,      window->openButton};
    SetFocus(window->folderEdit);
    for (std::size_t i = 1; i <= order.size(); ++i) {
        ASSERT_TRUE(pressTab(false));
        EXPECT_EQ(GetFocus(), order[i % order.size()]) << i;
    }
    ASSERT_TRUE(pressTab(true));
    EXPECT_EQ(GetFocus(), window->openButton) << "Shift+Tab goes back";

    // Disabled controls are skipped: as at start-up.
    EnableWindow(window->patternEdit, FALSE);
    EnableWindow(window->openButton, FALSE);
    SetFocus(window->filterCheck);
    ASSERT_TRUE(pressTab(false));
    EXPECT_EQ(GetFocus(), window->resultList);
    ASSERT_TRUE(pressTab(false));
    EXPECT_EQ(GetFocus(), window->folderEdit);
}

TEST_F(WindowControls, FilterBoxSwitchesThePatternEdit) {
    WindowUnderTest window;
    SetWindowTextW(window->patternEdit, L"Dok*");

    testsupport::click(window->filterCheck);
    EXPECT_EQ(SendMessageW(window->filterCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(window->patternEdit));
    EXPECT_EQ(GetFocus(), window->patternEdit);

    testsupport::click(window->filterCheck);
    EXPECT_EQ(SendMessageW(window->filterCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(window->patternEdit));
    EXPECT_EQ(GetFocus(), window->filterCheck);
    EXPECT_EQ(readControlText(window->patternEdit), L"Dok*") << "the pattern is kept";

    testsupport::click(window->filterCheck);
    EXPECT_TRUE(IsWindowEnabled(window->patternEdit));
    EXPECT_EQ(readControlText(window->patternEdit), L"Dok*");
}

TEST_F(WindowControls, SystemMenuEndsWithSeparatorAndLicenceEntry) {
    WindowUnderTest window;
    HMENU menu = GetSystemMenu(window->window, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);

    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, count - 2, TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

    wchar_t text[64] = {};
    MENUITEMINFOW entry{};
    entry.cbSize = sizeof entry;
    entry.fMask = MIIM_ID | MIIM_STRING;
    entry.dwTypeData = text;
    entry.cch = 64;
    ASSERT_TRUE(GetMenuItemInfoW(menu, count - 1, TRUE, &entry));
    EXPECT_EQ(entry.wID, IDM_LICENCES);
    EXPECT_STREQ(text, L"Drittanbieter-Lizenzen …");
}

}  // namespace
}  // namespace parvelo
