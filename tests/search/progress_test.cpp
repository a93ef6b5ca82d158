#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/progress.h"

namespace parvelo {
namespace {

SearchHit namedHit(int number) {
    SearchHit hit;
    hit.fileName = u"file" + decimalText(static_cast<std::uint64_t>(number)) + u".pdf";
    hit.path = u"/folder/" + hit.fileName;
    hit.folder = u"/folder";
    hit.hitsText = u"1";
    hit.hits = 1;
    return hit;
}

// A clock that stands still unless a test moves it.
struct ManualClock {
    std::int64_t now = 1'000'000'000;
    SteadyClock reader() {
        return [this] { return now; };
    }
};

// A script of operations: "R" reset, "Pn" publish n new hits, "Fn" the final
// publication with n new hits, "T" take. Each take is checked against a
// model: every hit published since the last take or reset, in order, and the
// status of the last publication (or the reset status).
void runScript(const std::string& script) {
    SearchProgress progress;
    ManualClock clock;
    ProgressPublisher worker(progress, clock.reader());
    std::deque<std::u16string> expectedPending;
    SearchStatus expectedStatus;
    int nextHit = 0;
    int publications = 0;
    std::istringstream steps(script);
    std::string step;
    while (steps >> step) {
        SCOPED_TRACE(script + " at " + step);
        if (step == "R") {
            resetProgress(progress);
            expectedPending.clear();
            expectedStatus = SearchStatus{};
        } else if (step[0] == 'P' || step[0] == 'F') {
            const int count = std::stoi(step.substr(1));
            for (int i = 0; i < count; ++i) {
                worker.pendingHits().push_back(namedHit(nextHit));
                expectedPending.push_back(namedHit(nextHit).path);
                ++nextHit;
            }
            worker.status().counters.pdfFilesSearched = static_cast<std::uint64_t>(++publications);
            worker.status().counters.finished = step[0] == 'F';
            worker.status().message = step[0] == 'F' ? kMessageUnexpectedError : u"";
            const std::size_t capacity = worker.pendingHits().capacity();
            clock.now += 7;
            worker.publishProgress();
            EXPECT_TRUE(worker.pendingHits().empty());
            EXPECT_EQ(worker.pendingHits().capacity(), capacity) << "the worker's list keeps its storage";
            EXPECT_EQ(worker.lastPublishTime(), clock.now) << "every publication stamps the time";
            expectedStatus = worker.status();
        } else if (step == "T") {
            SearchStatus status;
            std::vector<SearchHit> batch;
            takeProgress(progress, status, batch);
            EXPECT_EQ(status, expectedStatus);
            std::vector<std::u16string> paths;
            for (const SearchHit& hit : batch) paths.push_back(hit.path);
            EXPECT_EQ(paths, std::vector<std::u16string>(expectedPending.begin(), expectedPending.end()));
            expectedPending.clear();
            std::lock_guard lock(progress.mutex);
            EXPECT_TRUE(progress.pendingHits.empty());
            EXPECT_EQ(progress.pendingHits.capacity(), 0u) << "a take leaves the shared array without storage";
        } else {
            FAIL() << "unknown step";
        }
    }
}

TEST(Progress, Interleavings) {
    const char* scripts[] = {
        "T",                  // a take on a fresh record gives the reset status
        "R T",                // and so does a take right after a reset
        "P2 P1 T",            // two publications without a take: both batches, second status
        "P1 T T",             // nothing new: empty batch, same status again
        "P2 P0 T",            // a publication without hits keeps the pending ones, replaces the status
        "P3 R T",             // a reset discards pending hits
        "P1 T P0 P3 T R T P2 T",
        "P1 F2 T T T",        // after the final publication every take sees finished; the first gets the hits
        "P4 F0 T",            // a final publication without hits
        "F1 R T P1 T",        // hits of a finished search discarded by the next search's reset
    };
    for (const char* script : scripts) runScript(script);
}

TEST(Progress, ResetKeepsTheSharedStorageAndEmptiesTheMessage) {
    SearchProgress progress;
    ProgressPublisher worker(progress);
    worker.pendingHits() = {namedHit(1), namedHit(2)};
    worker.status().message = std::u16string(100, u'x');
    worker.publishProgress();
    std::size_t capacity = 0;
    {
        std::lock_guard lock(progress.mutex);
        capacity = progress.pendingHits.capacity();
    }
    resetProgress(progress);
    std::lock_guard lock(progress.mutex);
    EXPECT_TRUE(progress.pendingHits.empty());
    EXPECT_EQ(progress.pendingHits.capacity(), capacity);
    EXPECT_EQ(progress.status, SearchStatus{});
    EXPECT_EQ(progress.status.message.capacity(), std::u16string().capacity());
}

TEST(Progress, PublishingWithoutAllocatingStillDeliversTheEnd) {
    for (const bool windowTookEverything : {true, false}) {
        SearchProgress progress;
        ProgressPublisher worker(progress);
        if (!windowTookEverything) {
            worker.pendingHits() = {namedHit(0)};
            worker.publishProgress();
        }
        worker.pendingHits() = {namedHit(1)};
        worker.status().counters = SearchCounters{2, 2, 2, 0, 0, 0, true, false};
        worker.status().message = kMessageUnexpectedError;
        worker.publishWithoutAllocating();

        SearchStatus status;
        std::vector<SearchHit> batch;
        takeProgress(progress, status, batch);
        EXPECT_EQ(status.counters, worker.status().counters);
        EXPECT_EQ(status.message, kMessageUnexpectedError);
        ASSERT_FALSE(batch.empty());
        EXPECT_EQ(batch.back().path, windowTookEverything ? namedHit(1).path : namedHit(0).path);
    }
}

TEST(Progress, ConcurrentTakesSeeEveryStatusWithItsHits) {
    constexpr int kPublications = 2000;
    SearchProgress progress;
    resetProgress(progress);
    std::jthread workerThread([&progress] {
        ProgressPublisher worker(progress);
        int next = 0;
        for (int i = 1; i <= kPublications; ++i) {
            for (int k = 0; k < i % 4; ++k) {
                worker.pendingHits().push_back(namedHit(next++));
                ++worker.status().counters.filesFound;
            }
            worker.status().counters.pdfFilesSearched = static_cast<std::uint64_t>(i);
            worker.status().counters.finished = i == kPublications;
            worker.publishProgress();
        }
    });

    std::vector<SearchHit> all;
    SearchStatus status;
    std::uint64_t lastSearched = 0;
    do {
        std::vector<SearchHit> batch;
        takeProgress(progress, status, batch);
        ASSERT_GE(status.counters.pdfFilesSearched, lastSearched) << "counters never go back";
        lastSearched = status.counters.pdfFilesSearched;
        for (SearchHit& hit : batch) all.push_back(std::move(hit));
        ASSERT_EQ(all.size(), status.counters.filesFound) << "a status always comes with its hits";
        std::this_thread::yield();
    } while (!status.counters.finished);
    workerThread.join();

    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i].path, namedHit(static_cast<int>(i)).path);
}

}  // namespace
}  // namespace parvelo
