// A search from the real window to its end: live counters and rows, the
// final sort with the selection kept, the status line, cancelling and
// closing during a search. A page-text probe holds the worker where a test
// needs it, so nothing depends on timing.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/window_test_support.h"
#include "tests/support/page_text_probe.h"
#include "tests/support/pdf_writer.h"

namespace parvelo {
namespace {

using testsupport::TempDir;
using testsupport::WindowUnderTest;

// The worker calls the probe before each page's text. Page 1 waits long enough
// that a publication follows it; page `holdAt` waits for release().
class WorkerGate {
public:
    explicit WorkerGate(int holdAt) {
        holdAt_ = holdAt;
        calls_ = 0;
        released_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        testsupport::setPageTextProbe(&WorkerGate::onPage);
    }
    ~WorkerGate() {
        release();
        testsupport::setPageTextProbe(nullptr);
    }
    static void release() { SetEvent(released_); }
    static bool holding() { return calls_.load() >= holdAt_; }

private:
    static void onPage() {
        const int call = ++calls_;
        if (call == 1 && holdAt_ > 1) Sleep(150);  // the worker publishes at most every 100 ms
        if (call == holdAt_) WaitForSingleObject(released_, 30000);
    }
    static inline int holdAt_ = 0;
    static inline std::atomic<int> calls_{0};
    static inline HANDLE released_ = nullptr;
};

class SearchRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::prepareUiThread(); }

    void pdf(const std::filesystem::path& relative, int occurrences) {
        std::string line;
        for (int i = 0; i < occurrences; ++i) line += "Rechnung ";
        line += "Ende";
        std::filesystem::create_directories((dir.path() / relative).parent_path());
        testsupport::writeBytes(dir.path() / relative, testsupport::makePdf({{line}}));
    }

    void start(const std::wstring& term = L"rechnung") {
        SetWindowTextW(window->folderEdit, dir.path().c_str());
        SetWindowTextW(window->termEdit, term.c_str());
        testsupport::BoxCloser unexpected;  // a refusal would otherwise wait for a user
        testsupport::click(window->startButton);
        ASSERT_FALSE(unexpected.box().seen);
        ASSERT_TRUE(window->searching);
    }

    bool waitForEnd() {
        return testsupport::pumpUntil(window.record, [&] { return !window->searching; });
    }

    std::vector<std::wstring> names() const {
        std::vector<std::wstring> result;
        for (const SearchHit& hit : window.record.results) result.push_back(toWide(hit.fileName));
        return result;
    }

    TempDir dir;
    WindowUnderTest window{true};
};

TEST_F(SearchRunTest, FullSearchEndsSortedWithCountersStatusAndFocus) {
    pdf("alpha.pdf", 1);
    pdf("beta.pdf", 3);
    pdf("Gamma.PDF", 2);
    pdf("none.pdf", 0);
    pdf("sub/delta.pdf", 3);
    pdf("sub/deeper/epsilon.pdf", 5);
    testsupport::writeBytes(dir.path() / "broken.pdf", "%PDF-1.4 this is no document");
    testsupport::writeBytes(dir.path() / "blank.pdf", testsupport::makePdf({{}}));

    start();
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(names(), (std::vector<std::wstring>{L"epsilon.pdf", L"beta.pdf", L"delta.pdf", L"Gamma.PDF",
                                                   L"alpha.pdf"}));
    const SearchCounters& counters = window->shownStatus.counters;
    EXPECT_EQ(counters.pdfFilesSearched, 7u);
    EXPECT_EQ(counters.filesFound, 5u);
    EXPECT_EQ(counters.occurrencesFound, 14u);
    EXPECT_TRUE(counters.finished);
    EXPECT_FALSE(counters.cancelled);
    EXPECT_EQ(window->statusText,
              L"Suche abgeschlossen. Nach Trefferzahl sortiert.  ·  Nicht lesbare PDFs: 1  ·  PDFs ohne Text: 1");
    EXPECT_EQ(GetFocus(), window->resultList);
    EXPECT_EQ(testsupport::listItemCount(window.record), 5);
    EXPECT_EQ(testsupport::cellText(window.record, 0, 0), L"epsilon.pdf");
    EXPECT_EQ(testsupport::cellText(window.record, 0, 1), L"5");
    EXPECT_EQ(testsupport::cellText(window.record, 0, 2), (dir.path() / "sub" / "deeper").wstring());
    EXPECT_EQ(testsupport::selectedRow(window.record), -1);
    EXPECT_FALSE(IsWindowEnabled(window->openButton));
    EXPECT_FALSE(window->worker.joinable());
}

TEST_F(SearchRunTest, SearchWithoutHitsFocusesTheTerm) {
    pdf("none.pdf", 0);
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(window->statusText, L"Suche abgeschlossen. Keine Treffer.");
    EXPECT_EQ(GetFocus(), window->termEdit);
    EXPECT_EQ(testsupport::listItemCount(window.record), 0);
}

TEST_F(SearchRunTest, RowsAndCountersGrowLiveAndTheSelectionSurvivesTheSort) {
    pdf("a_first.pdf", 1);  // the start folder's own files come first
    pdf("sub/b.pdf", 4);
    pdf("sub/c.pdf", 2);
    WorkerGate gate(2);

    start();
    ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return !window->results.empty(); }));
    EXPECT_TRUE(window->searching);
    EXPECT_FALSE(window->shownStatus.counters.finished);
    EXPECT_EQ(window->shownStatus.counters.pdfFilesSearched, 1u);
    EXPECT_EQ(window->shownStatus.counters.filesFound, 1u);
    EXPECT_EQ(testsupport::listItemCount(window.record), 1);
    EXPECT_EQ(testsupport::cellText(window.record, 0, 0), L"a_first.pdf");
    EXPECT_EQ(window->statusText, L"Suche läuft …");

    // Selected while the search runs: the open button follows, and the row
    // keeps its selection through the final sort, where it moves to the end.
    EXPECT_FALSE(IsWindowEnabled(window->openButton));
    testsupport::selectRow(window.record, 0);
    EXPECT_TRUE(IsWindowEnabled(window->openButton));

    WorkerGate::release();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(names(), (std::vector<std::wstring>{L"b.pdf", L"c.pdf", L"a_first.pdf"}));
    EXPECT_EQ(testsupport::selectedRow(window.record), 2);
    EXPECT_EQ(SendMessageW(window->resultList, LVM_GETITEMSTATE, 2, LVIS_FOCUSED), LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(window->resultList, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED), 0);
    EXPECT_TRUE(IsWindowEnabled(window->openButton));
    EXPECT_EQ(GetFocus(), window->resultList);
}

TEST_F(SearchRunTest, CancelGoesThroughStoppingBackToIdle) {
    for (int i = 0; i < 20; ++i) pdf("f" + std::to_string(i).append(".pdf"), 1);
    WorkerGate gate(1);

    start();
    ASSERT_TRUE(testsupport::pumpUntil(window.record, [] { return WorkerGate::holding(); }));
    testsupport::pumpFor(window.record, 300);
    EXPECT_TRUE(window->searching);
    EXPECT_EQ(readControlText(window->startButton), L"Suche abbrechen");

    testsupport::click(window->startButton);  // the worker is held inside its first file
    EXPECT_TRUE(window->searching);
    EXPECT_FALSE(IsWindowEnabled(window->startButton));
    EXPECT_EQ(readControlText(window->startButton), L"Suche abbrechen");
    EXPECT_EQ(window->statusText, L"Suche wird beendet …");
    testsupport::pumpFor(window.record, 300);
    EXPECT_TRUE(window->searching);
    EXPECT_EQ(window->statusText, L"Suche wird beendet …");

    WorkerGate::release();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(window->shownStatus.counters.cancelled);
    EXPECT_EQ(window->shownStatus.counters.pdfFilesSearched, 0u);  // the file in hand is dropped
    EXPECT_EQ(window->statusText, L"Suche abgebrochen.");
    EXPECT_TRUE(IsWindowEnabled(window->startButton));
    EXPECT_EQ(readControlText(window->startButton), L"Suche starten");
    EXPECT_TRUE(IsWindowEnabled(window->folderEdit));
    EXPECT_EQ(GetFocus(), window->termEdit);

    // The next search has a stop state of its own.
    WorkerGate::release();
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(window->shownStatus.counters.cancelled);
    EXPECT_EQ(window->results.size(), 20u);
}

TEST_F(SearchRunTest, CloseDuringASearchWaitsForTheWorker) {
    pdf("a.pdf", 1);
    pdf("b.pdf", 2);
    WorkerGate gate(1);

    start();
    ASSERT_TRUE(testsupport::pumpUntil(window.record, [] { return WorkerGate::holding(); }));
    for (int round = 0; round < 2; ++round) {  // a second close changes nothing
        SendMessageW(window->window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindow(window->window));
        EXPECT_TRUE(window->closing);
        EXPECT_TRUE(window->searching);
        EXPECT_FALSE(IsWindowEnabled(window->startButton));
        EXPECT_EQ(window->statusText, L"Suche wird beendet …");
    }
    testsupport::pumpFor(window.record, 300);
    EXPECT_TRUE(IsWindow(window->window));

    WorkerGate::release();
    ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return !IsWindow(window->window); }));
    EXPECT_FALSE(window->worker.joinable());
    EXPECT_TRUE(window->searching);
    EXPECT_EQ(window->statusText, L"Suche wird beendet …");
}

TEST_F(SearchRunTest, CloseWhileIdleDestroysAtOnce) {
    SendMessageW(window->window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window->window));
}

}  // namespace
}  // namespace parvelo
