// The record that the worker and the window share, and its three operations.
#pragma once

#include <cstdint>
#include <functional>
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

// A reading of the steady clock in nanoseconds. The search reads time only
// through one of these, so that tests can drive it.
using SteadyClock = std::function<std::int64_t()>;

// The steady clock in nanoseconds.
std::int64_t steadyNanoseconds();

// The worker's side of the progress record: its own status and the hits
// made since the last publication, kept without a lock and handed over by
// each publication. Worker thread only.
class ProgressPublisher {
public:
    // The status starts reset, and the start counts as the last publication.
    explicit ProgressPublisher(SearchProgress& progress, SteadyClock clock = steadyNanoseconds);
    ProgressPublisher(const ProgressPublisher&) = delete;
    ProgressPublisher& operator=(const ProgressPublisher&) = delete;

    SearchStatus& status() { return status_; }
    std::vector<SearchHit>& pendingHits() { return pendingHits_; }
    std::int64_t lastPublishTime() const { return lastPublishTime_; }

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
    SteadyClock clock_;
    SearchStatus status_;
    std::vector<SearchHit> pendingHits_;
    std::int64_t lastPublishTime_;
};

}  // namespace parvelo
