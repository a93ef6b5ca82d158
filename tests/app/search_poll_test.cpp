// The window's poll ticks fed with synthetic publications, as a worker would
// make them: what a tick takes, when it acts, the end texts with their
// suffixes, and the selection found again by file-system path.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

using testsupport::makeHit;
using testsupport::WindowUnderTest;

class SearchPollTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::prepareUiThread(); }

    void publish(const SearchCounters& counters, std::vector<SearchHit> hits = {}, std::u16string message = {}) {
        std::lock_guard lock(window->progress.mutex);
        window->progress.status.counters = counters;
        window->progress.status.message = message;
        for (SearchHit& hit : hits) window->progress.pendingHits.push_back(std::move(hit));
    }

    void tick(WPARAM id = IDT_POLL) { SendMessageW(window->window, WM_TIMER, id, 0); }

    // As a successful start leaves the window, without a worker.
    void beginSearch() {
        window->results.clear();
        SendMessageW(window->resultList, LVM_SETITEMCOUNT, 0, 0);
        window->setSearchingState(true);
    }

    std::vector<std::u16string> paths() const {
        std::vector<std::u16string> result;
        for (const SearchHit& hit : window.record.results) result.push_back(hit.path);
        return result;
    }

    WindowUnderTest window{true};
};

TEST_F(SearchPollTest, TicksWhileIdleAndOtherTimersTakeNothing) {
    publish({1, 1, 1}, {makeHit(u"C:\\d", u"a.pdf", 1)});
    tick();
    EXPECT_TRUE(window->results.empty());
    EXPECT_EQ(window->shownStatus, SearchStatus{});

    beginSearch();
    tick(2);
    EXPECT_TRUE(window->results.empty());
    EXPECT_EQ(window->shownStatus, SearchStatus{});
    tick();
    EXPECT_EQ(window->results.size(), 1u);
}

TEST_F(SearchPollTest, EachTickAppendsInPublishedOrderAndCopiesTheStatus) {
    beginSearch();
    publish({2, 2, 5, 1, 0, 3}, {makeHit(u"C:\\d", u"z.pdf", 1), makeHit(u"C:\\d", u"a.pdf", 4)});
    tick();
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\d\\z.pdf", u"C:\\d\\a.pdf"}));
    EXPECT_EQ(testsupport::listItemCount(window.record), 2);
    EXPECT_EQ(window->shownStatus.counters, (SearchCounters{2, 2, 5, 1, 0, 3}));
    EXPECT_EQ(testsupport::cellText(window.record, 1, 0), L"a.pdf");
    EXPECT_EQ(testsupport::cellText(window.record, 1, 1), L"4");
    EXPECT_EQ(testsupport::cellText(window.record, 1, 2), L"C:\\d");

    publish({3, 2, 5, 1, 0, 3});  // a publication without hits
    tick();
    EXPECT_EQ(window->results.size(), 2u);
    EXPECT_EQ(window->shownStatus.counters.pdfFilesSearched, 3u);

    publish({4, 3, 7, 1, 0, 3}, {makeHit(u"C:\\e", u"m.pdf", 2)});
    tick();
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\d\\z.pdf", u"C:\\d\\a.pdf", u"C:\\e\\m.pdf"}));
    EXPECT_EQ(testsupport::listItemCount(window.record), 3);
    EXPECT_TRUE(window->searching);
    EXPECT_EQ(window->statusText, kStatusReady);  // a tick leaves the status line alone
}

TEST_F(SearchPollTest, TheFinishingTickAppendsTheLastRecordsBeforeSorting) {
    beginSearch();
    publish({1, 1, 1}, {makeHit(u"C:\\d", u"one.pdf", 1)});
    tick();
    SearchCounters last{3, 3, 10};
    last.finished = true;
    publish(last, {makeHit(u"C:\\d", u"seven.pdf", 7), makeHit(u"C:\\d", u"two.pdf", 2)});
    tick();
    EXPECT_FALSE(window->searching);
    EXPECT_EQ(paths(), (std::vector<std::u16string>{u"C:\\d\\seven.pdf", u"C:\\d\\two.pdf", u"C:\\d\\one.pdf"}));
    EXPECT_EQ(testsupport::listItemCount(window.record), 3);

    // Ticks after the end change nothing.
    publish(last, {makeHit(u"C:\\d", u"late.pdf", 9)});
    tick();
    EXPECT_EQ(window->results.size(), 3u);
}

struct EndCase {
    const char* name;
    std::u16string message;
    bool cancelled;
    bool withHits;
    std::uint64_t unreadable, withoutText, accessErrors;
    std::wstring status;
};

TEST_F(SearchPollTest, EndTextAndSuffixes) {
    const std::vector<EndCase> cases = {
        {"complete with hits", u"", false, true, 0, 0, 0, L"Suche abgeschlossen. Nach Trefferzahl sortiert."},
        {"complete without hits", u"", false, false, 0, 0, 0, L"Suche abgeschlossen. Keine Treffer."},
        {"cancelled with hits", u"", true, true, 0, 0, 0, L"Suche abgebrochen."},
        {"cancelled without hits", u"", true, false, 0, 0, 0, L"Suche abgebrochen."},
        {"message beats cancelled", kMessageUnexpectedError, true, true, 0, 0, 0,
         L"Die Suche wurde durch einen unerwarteten Fehler beendet."},
        {"unreadable start folder", kMessageFolderUnreadable, false, false, 0, 0, 1,
         L"Der gewählte Ordner kann nicht gelesen werden.  ·  Zugriffsfehler: 1"},
        {"all three suffixes", u"", false, true, 3, 1234567, 12,
         L"Suche abgeschlossen. Nach Trefferzahl sortiert.  ·  Nicht lesbare PDFs: 3  ·  PDFs ohne Text: 1234567"
         L"  ·  Zugriffsfehler: 12"},
        {"largest count", u"", false, false, 0, 18446744073709551615u, 0,
         L"Suche abgeschlossen. Keine Treffer.  ·  PDFs ohne Text: 18446744073709551615"},
    };
    for (const EndCase& end : cases) {
        SCOPED_TRACE(end.name);
        beginSearch();
        SearchCounters counters{1, end.withHits ? 1u : 0u, end.withHits ? 1u : 0u, end.unreadable, end.withoutText,
                                end.accessErrors};
        counters.finished = true;
        counters.cancelled = end.cancelled;
        std::vector<SearchHit> hits;
        if (end.withHits) hits.push_back(makeHit(u"C:\\d", u"a.pdf", 1));
        publish(counters, std::move(hits), end.message);
        tick();
        EXPECT_FALSE(window->searching);
        EXPECT_EQ(window->statusText, end.status);
        EXPECT_EQ(GetFocus(), end.withHits ? window->resultList : window->termEdit);
        EXPECT_EQ(readControlText(window->startButton), L"Suche starten");
    }
}

struct Reselection {
    const char* name;
    std::vector<SearchHit> published;
    int selectedBefore;  // index in published order, -1 for none
    int selectedAfter;   // index in sorted order, -1 for none
};

TEST_F(SearchPollTest, TheSelectionIsFoundAgainByFileSystemPath) {
    const std::vector<Reselection> cases = {
        {"nothing selected", {makeHit(u"C:\\d", u"a.pdf", 1), makeHit(u"C:\\d", u"b.pdf", 2)}, -1, -1},
        {"moves to the front", {makeHit(u"C:\\d", u"a.pdf", 1), makeHit(u"C:\\d", u"b.pdf", 2)}, 1, 0},
        {"moves to the back",
         {makeHit(u"C:\\d", u"a.pdf", 1), makeHit(u"C:\\d", u"b.pdf", 2), makeHit(u"C:\\d", u"c.pdf", 3)},
         0,
         2},
        {"stays", {makeHit(u"C:\\d", u"a.pdf", 5), makeHit(u"C:\\d", u"b.pdf", 2)}, 0, 0},
        // A doubled separator is the same file-system path; the first equal one wins.
        {"separator runs count once",
         {makeHit(u"C:\\d", u"x.pdf", 1), makeHit(u"C:\\d\\", u"x.pdf", 1), makeHit(u"C:\\d", u"y.pdf", 9)},
         0,
         1},
        {"slash and backslash", {makeHit(u"C:/d", u"x.pdf", 1), makeHit(u"C:\\d", u"x.pdf", 1)}, 1, 0},
        {"letter case counts", {makeHit(u"C:\\D", u"x.pdf", 1), makeHit(u"C:\\d", u"x.pdf", 1)}, 1, 1},
        {"root names must be equal",
         {makeHit(u"\\\\srv\\d", u"x.pdf", 1), makeHit(u"\\srv\\d", u"x.pdf", 1)},
         1,
         1},
    };
    for (const Reselection& test : cases) {
        SCOPED_TRACE(test.name);
        beginSearch();
        publish({}, test.published);
        tick();
        if (test.selectedBefore >= 0) testsupport::selectRow(window.record, test.selectedBefore);
        SearchCounters last;
        last.finished = true;
        publish(last);
        tick();
        ASSERT_FALSE(window->searching);
        EXPECT_EQ(testsupport::selectedRow(window.record), test.selectedAfter);
        if (test.selectedAfter >= 0) {
            EXPECT_EQ(SendMessageW(window->resultList, LVM_GETITEMSTATE, test.selectedAfter, LVIS_FOCUSED),
                      LVIS_FOCUSED);
        }
        EXPECT_EQ(IsWindowEnabled(window->openButton) != FALSE, test.selectedAfter >= 0);
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(window->resultList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    }
}

}  // namespace
}  // namespace parvelo
