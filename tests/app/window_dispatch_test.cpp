// Message dispatch of the main window, the poll timer, WM_DESTROY and the
// message loop with its two Enter-key rules.
#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

using testsupport::BoxCloser;
using testsupport::WindowUnderTest;

class WindowDispatch : public ::testing::Test {};

MSG keyMessage(HWND target, UINT message, WPARAM key) {
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = key;
    return msg;
}

// One listed hit whose file does not exist, selected in the list.
void listOneHit(MainWindow& record, int itemCount = 1, int selected = 0) {
    SearchHit hit;
    hit.path = u"Z:\\nonexistent\\parvelo-test\\a.pdf";
    hit.fileName = u"a.pdf";
    hit.folder = u"Z:\\nonexistent\\parvelo-test";
    hit.hitsText = u"1";
    hit.hits = 1;
    record.results.push_back(hit);
    SendMessageW(record.resultList, LVM_SETITEMCOUNT, itemCount, 0);
    testsupport::selectRow(record, selected);
}

TEST_F(WindowDispatch, HandledMessagesReturnTheirResults) {
    WindowUnderTest window;
    EXPECT_EQ(SendMessageW(window->window, WM_ERASEBKGND, 0, 0), 1);

    HDC context = CreateCompatibleDC(nullptr);
    SetTextColor(context, RGB(1, 2, 3));
    SetBkColor(context, RGB(4, 5, 6));
    for (UINT message : {WM_CTLCOLORBTN, WM_CTLCOLORSTATIC}) {
        EXPECT_EQ(SendMessageW(window->window, message, reinterpret_cast<WPARAM>(context),
                               reinterpret_cast<LPARAM>(window->subfoldersCheck)),
                  reinterpret_cast<LRESULT>(window->panelBrush.get()));
        EXPECT_EQ(GetTextColor(context), kColorText);
        EXPECT_EQ(GetBkColor(context), kColorPanel);
        SetTextColor(context, RGB(1, 2, 3));
    }

    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 200, 50);
    HGDIOBJ previous = SelectObject(context, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = IDC_BROWSE;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = window->browseButton;
    item.hDC = context;
    item.rcItem = RECT{0, 0, 143, 33};
    EXPECT_EQ(SendMessageW(window->window, WM_DRAWITEM, IDC_BROWSE, reinterpret_cast<LPARAM>(&item)), 1);
    SelectObject(context, previous);
    DeleteObject(bitmap);
    DeleteDC(context);

    for (WPARAM timer : {WPARAM{1}, WPARAM{2}, WPARAM{77}}) {
        EXPECT_EQ(SendMessageW(window->window, WM_TIMER, timer, 0), 0);
    }

    // WM_NOTIFY from anything but the result list: 0, nothing happens.
    NMHDR header{window->folderEdit, IDC_FOLDER, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(SendMessageW(window->window, WM_NOTIFY, IDC_FOLDER, reinterpret_cast<LPARAM>(&header)), 0);
    NMHDR foreign{GetDesktopWindow(), 9999, static_cast<UINT>(NM_DBLCLK)};
    EXPECT_EQ(SendMessageW(window->window, WM_NOTIFY, 9999, reinterpret_cast<LPARAM>(&foreign)), 0);
    EXPECT_EQ(window->statusText, kStatusReady);
}

TEST_F(WindowDispatch, CommandsWithANotificationCodeOrAnotherIdGetDefaultProcessing) {
    WindowUnderTest window;
    BoxCloser closer;  // a search that wrongly starts would show a refusal box

    // The filter box checked without its click: only code 0 switches the pattern edit.
    SendMessageW(window->filterCheck, BM_SETCHECK, BST_CHECKED, 0);
    for (WORD code : {WORD{1}, WORD{EN_CHANGE}, WORD{BN_DOUBLECLICKED}}) {
        EXPECT_EQ(SendMessageW(window->window, WM_COMMAND, MAKEWPARAM(IDC_FILTER, code),
                               reinterpret_cast<LPARAM>(window->filterCheck)),
                  0);
        EXPECT_FALSE(IsWindowEnabled(window->patternEdit)) << code;
        EXPECT_EQ(SendMessageW(window->window, WM_COMMAND, MAKEWPARAM(IDC_START, code),
                               reinterpret_cast<LPARAM>(window->startButton)),
                  0);
        EXPECT_FALSE(window->searching);
    }
    for (WORD id : {WORD{IDOK}, WORD{IDCANCEL}, WORD{IDC_TERM}, WORD{IDC_SUBFOLDERS}, WORD{IDC_PATTERN},
                    WORD{IDC_RESULTS}, WORD{300}}) {
        EXPECT_EQ(SendMessageW(window->window, WM_COMMAND, MAKEWPARAM(id, 0), 0), 0) << id;
        EXPECT_TRUE(IsWindow(window->window)) << id;
    }
    EXPECT_FALSE(IsWindowEnabled(window->patternEdit));
    EXPECT_EQ(SendMessageW(window->window, WM_COMMAND, MAKEWPARAM(IDC_FILTER, 0),
                           reinterpret_cast<LPARAM>(window->filterCheck)),
              0);
    EXPECT_TRUE(IsWindowEnabled(window->patternEdit));

    testsupport::pumpFor(window.record, 150);
    EXPECT_FALSE(closer.box().seen);
    EXPECT_EQ(window->statusText, kStatusReady);
}

TEST_F(WindowDispatch, StandardSystemCommandsKeepTheirDefaultBehaviour) {
    WindowUnderTest window;
    EXPECT_EQ(SendMessageW(window->window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_FALSE(IsWindow(window->window)) << "SC_CLOSE closes the idle window";
}

TEST_F(WindowDispatch, PollTimerRunsUntilDestroyWhichPostsQuit) {
    WindowUnderTest window;
    int ticks = 0;
    MSG message{};
    const DWORD start = GetTickCount();
    while (ticks < 2 && GetTickCount() - start < 10000) {
        if (PeekMessageW(&message, window->window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            if (message.wParam == IDT_POLL) ++ticks;
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_TIMER);
        }
    }
    EXPECT_EQ(ticks, 2);

    HWND handle = window->window;
    DestroyWindow(handle);
    bool quit = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(message.wParam, 0u);
        }
    }
    EXPECT_TRUE(quit);
    EXPECT_FALSE(KillTimer(handle, IDT_POLL)) << "no timer left";
}

TEST_F(WindowDispatch, EnterInAnEditStartsASearchOnlyWhileIdle) {
    WindowUnderTest window;
    for (HWND edit : {window->folderEdit, window->termEdit, window->patternEdit}) {
        BoxCloser closer;
        EXPECT_TRUE(applyEnterRules(window.record, keyMessage(edit, WM_KEYDOWN, VK_RETURN)));
        // An empty folder field: startSearch refuses with its information box.
        EXPECT_TRUE(closer.box().seen);
        EXPECT_EQ(closer.box().caption, L"Parvelo");
    }

    window->searching = true;
    for (HWND edit : {window->folderEdit, window->termEdit, window->patternEdit}) {
        EXPECT_FALSE(applyEnterRules(window.record, keyMessage(edit, WM_KEYDOWN, VK_RETURN)));
    }
    window->searching = false;

    struct Case {
        HWND target;
        UINT message;
        WPARAM key;
    };
    const Case notConsumed[] = {
        {window->subfoldersCheck, WM_KEYDOWN, VK_RETURN}, {window->startButton, WM_KEYDOWN, VK_RETURN},
        {window->window, WM_KEYDOWN, VK_RETURN},          {nullptr, WM_KEYDOWN, VK_RETURN},
        {window->termEdit, WM_KEYUP, VK_RETURN},          {window->termEdit, WM_CHAR, L'\r'},
        {window->termEdit, WM_KEYDOWN, VK_TAB},           {window->termEdit, WM_KEYDOWN, 'A'},
        {window->resultList, WM_KEYDOWN, VK_RETURN},  // nothing selected
    };
    BoxCloser closer;
    for (const Case& c : notConsumed) {
        EXPECT_FALSE(applyEnterRules(window.record, keyMessage(c.target, c.message, c.key)));
    }
    testsupport::pumpFor(window.record, 100);
    EXPECT_FALSE(closer.box().seen);
}

TEST_F(WindowDispatch, EnterInTheListOpensTheSelectedHitEvenWhileSearching) {
    WindowUnderTest window;
    listOneHit(window.record);
    for (bool searching : {false, true}) {
        window->searching = searching;
        BoxCloser closer;
        EXPECT_TRUE(applyEnterRules(window.record, keyMessage(window->resultList, WM_KEYDOWN, VK_RETURN)));
        // The file does not exist: opening it ends in the warning box.
        EXPECT_TRUE(closer.box().seen) << searching;
    }
    window->searching = false;

    // A selection beyond the records is no valid selection.
    window->results.clear();
    listOneHit(window.record, 2, 1);
    BoxCloser closer;
    EXPECT_FALSE(applyEnterRules(window.record, keyMessage(window->resultList, WM_KEYDOWN, VK_RETURN)));
    testsupport::pumpFor(window.record, 100);
    EXPECT_FALSE(closer.box().seen);
}

TEST_F(WindowDispatch, LoopAppliesTheRulesNavigatesAndEndsWithTheQuitCode) {
    WindowUnderTest window(true);
    // WM_QUIT ends a modal loop too, so the quit is posted once the box is gone.
    BoxCloser closer([](HWND box) {
        BoxCloser::pressButton(IDOK)(box);
        PostQuitMessage(7);
    });
    SetFocus(window->termEdit);
    PostMessageW(window->termEdit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(runMessageLoop(window.record), 7);
    EXPECT_TRUE(closer.box().seen) << "Enter in the term field started a search";

    SetFocus(window->termEdit);
    PostMessageW(window->termEdit, WM_KEYDOWN, VK_TAB, 0);
    PostQuitMessage(0);
    EXPECT_EQ(runMessageLoop(window.record), 0);
    EXPECT_EQ(GetFocus(), window->startButton) << "Tab went through dialog navigation";
}

}  // namespace
}  // namespace parvelo
