// The window procedure is where Windows calls into the program: a handler that
// fails (here the next allocation on the UI thread runs out of memory) must
// not unwind into Windows. The window stays usable and shows what the failure
// cost: a start that failed, or a search ended by an unexpected error.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/window_test_support.h"
#include "tests/support/pdf_writer.h"

namespace {

thread_local bool failNextAllocation = false;
thread_local int failedAllocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        ++failedAllocations;
        throw std::bad_alloc();
    }
    if (void* block = HeapAlloc(GetProcessHeap(), 0, size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace parvelo {
namespace {

using testsupport::makeHit;
using testsupport::WindowUnderTest;

constexpr wchar_t kStartFailed[] = L"Die Suche konnte nicht gestartet werden.";
const std::u16string kFolder = u"C:\\Daten\\Berichte";

class WindowFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::prepareUiThread(); }

    // Makes the next allocation on this thread fail; true when one did.
    template <class Action>
    bool failingOnce(Action action) {
        const int before = failedAllocations;
        failNextAllocation = true;
        action();
        failNextAllocation = false;
        return failedAllocations == before + 1;
    }

    void expectIdle() {
        EXPECT_FALSE(window->searching);
        EXPECT_EQ(readControlText(window->startButton), L"Suche starten");
        for (HWND input : {window->folderEdit, window->browseButton, window->termEdit, window->subfoldersCheck,
                           window->filterCheck, window->startButton})
            EXPECT_TRUE(IsWindowEnabled(input));
    }

    testsupport::TempDir dir;
    WindowUnderTest window{true};
};

TEST_F(WindowFailureTest, AStartThatRunsOutOfMemoryIsAStartThatFailed) {
    testsupport::writeBytes(dir.path() / "Bericht.pdf", testsupport::makePdf({{"Angebot"}}));
    SetWindowTextW(window->folderEdit, dir.path().c_str());
    SetWindowTextW(window->termEdit, L"Angebot");
    testsupport::BoxCloser noBox;
    ASSERT_TRUE(failingOnce([&] {
        SendMessageW(window->window, WM_COMMAND, MAKEWPARAM(IDC_START, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window->startButton));
    }));
    EXPECT_EQ(window->statusText, kStartFailed);
    expectIdle();
    EXPECT_FALSE(window->worker.joinable());

    // The next start works as always.
    testsupport::click(window->startButton);
    ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return !window->searching; }));
    EXPECT_EQ(window->statusText, L"Suche abgeschlossen. Nach Trefferzahl sortiert.");
    EXPECT_EQ(testsupport::listItemCount(window.record), 1);
    EXPECT_FALSE(noBox.box().seen);
}

TEST_F(WindowFailureTest, APollThatRunsOutOfMemoryEndsTheSearchAsAnUnexpectedError) {
    window->results = {makeHit(kFolder, u"a.pdf", 1), makeHit(kFolder, u"b.pdf", 2), makeHit(kFolder, u"c.pdf", 3)};
    window->results.shrink_to_fit();  // the next append must allocate
    SendMessageW(window->resultList, LVM_SETITEMCOUNT, 3, 0);
    window->setSearchingState(true);
    window->statusText = L"Suche läuft …";
    // A worker that runs until it is asked to stop.
    window->worker = std::jthread([](std::stop_token stop) {
        while (!stop.stop_requested()) Sleep(1);
    });
    {
        std::lock_guard lock(window->progress.mutex);
        window->progress.status.counters = SearchCounters{5, 5, 9};
        window->progress.pendingHits.push_back(makeHit(kFolder, u"d.pdf", 4));
    }

    ASSERT_TRUE(failingOnce([&] { SendMessageW(window->window, WM_TIMER, IDT_POLL, 0); }));
    EXPECT_FALSE(window->worker.joinable());
    EXPECT_EQ(window->statusText, wideChars(kMessageUnexpectedError));
    expectIdle();
    // The list shows what results holds.
    EXPECT_EQ(testsupport::listItemCount(window.record), static_cast<int>(window->results.size()));
    EXPECT_EQ(testsupport::cellText(window.record, 2, 0), L"c.pdf");

    // Later ticks find the window idle.
    SendMessageW(window->window, WM_TIMER, IDT_POLL, 0);
    EXPECT_EQ(window->statusText, wideChars(kMessageUnexpectedError));
}

TEST_F(WindowFailureTest, APaintThatRunsOutOfMemoryLeavesNothingToRepaint) {
    // WM_PAINT as the message loop takes it: DispatchMessageW calls the window
    // procedure itself (a paint that UpdateWindow sends comes through a
    // callback of the system, which would swallow what escapes).
    auto dispatchPaint = [&] {
        MSG message;
        while (PeekMessageW(&message, window->window, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
    };
    testsupport::pumpFor(window.record, 100);
    InvalidateRect(window->window, nullptr, FALSE);
    ASSERT_TRUE(failingOnce(dispatchPaint));
    EXPECT_TRUE(IsWindow(window->window));
    EXPECT_FALSE(GetUpdateRect(window->window, nullptr, FALSE));

    // The next paint runs whole.
    InvalidateRect(window->window, nullptr, FALSE);
    dispatchPaint();
    EXPECT_FALSE(GetUpdateRect(window->window, nullptr, FALSE));
}

TEST_F(WindowFailureTest, AButtonFaceThatRunsOutOfMemoryIsAnsweredAsDrawn) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = IDC_START;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = window->startButton;
    GetClientRect(window->startButton, &item.rcItem);
    item.hDC = GetDC(window->startButton);
    LRESULT result = 0;
    ASSERT_TRUE(failingOnce([&] {
        result = SendMessageW(window->window, WM_DRAWITEM, IDC_START, reinterpret_cast<LPARAM>(&item));
    }));
    EXPECT_EQ(result, 1);
    ReleaseDC(window->startButton, item.hDC);
}

TEST_F(WindowFailureTest, TheLoopOutlivesAnEnterRuleThatRunsOutOfMemory) {
    window->results = {makeHit(kFolder, u"Angebot-mit-langem-Namen.pdf", 1)};
    SendMessageW(window->resultList, LVM_SETITEMCOUNT, 1, 0);
    LVITEMW item{};
    item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(window->resultList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    testsupport::pumpFor(window.record, 100);

    // Enter in the list opens the selected file, whose path is copied first.
    PostMessageW(window->resultList, WM_KEYDOWN, VK_RETURN, 0);
    PostQuitMessage(0);
    int exitCode = -1;
    EXPECT_TRUE(failingOnce([&] { exitCode = runMessageLoop(window.record); }));
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace parvelo
