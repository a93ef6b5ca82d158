// The record that the worker and the window share, and its three operations.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "search/records.h"

namespace parvelo {

struct SearchProgress {
    std::mutex mutex;
    SearchStatus status;
    std::vector<SearchHit> pendingHits;
};

// UI thread, before a worker starts: status reset, pending hits discarded.
void resetProgress(SearchProgress& progress);

// UI thread, on each poll: copies the status and takes every pending hit
// (batch is empty on entry and receives the array's storage).
void takeProgress(SearchProgress& progress, SearchStatus& status, std::vector<SearchHit>& batch);

// The worker's handle for publishing its status and new hits.
class ProgressPublisher {
public:
    ProgressPublisher(SearchProgress& progress, std::vector<SearchHit>& pendingHits, SearchStatus& status,
                      std::int64_t& lastPublishTime)
        : progress_(progress), pendingHits_(pendingHits), status_(status), lastPublishTime_(lastPublishTime) {}

    // Moves the pending hits over, copies the status whole and stamps the time,
    // all under the mutex. Throws what the lock or an allocation throws.
    void publishProgress();

    // The last resort when publishProgress fails at the end of a search: the
    // counters, the message (moved) and, when the window has taken every
    // earlier hit, the pending hits (swapped) reach progress without any
    // allocation, so the window still sees the search finish.
    void publishWithoutAllocating() noexcept;

private:
    SearchProgress& progress_;
    std::vector<SearchHit>& pendingHits_;
    SearchStatus& status_;
    std::int64_t& lastPublishTime_;
};

// The steady clock in nanoseconds.
std::int64_t steadyNanoseconds();

}  // namespace parvelo
