#include "search/progress.h"

#include <chrono>
#include <iterator>
#include <utility>

namespace parvelo {

void resetProgress(SearchProgress& progress) {
    std::lock_guard lock(progress.mutex);
    resetStatus(progress.status);
    progress.pendingHits.clear();
}

void takeProgress(SearchProgress& progress, SearchStatus& status, std::vector<SearchHit>& batch) {
    std::lock_guard lock(progress.mutex);
    status = progress.status;
    batch = std::move(progress.pendingHits);
    // The next publication with hits allocates anew; nothing stays behind here.
    std::vector<SearchHit>().swap(progress.pendingHits);
}

ProgressPublisher::ProgressPublisher(SearchProgress& progress, SteadyClock clock)
    : progress_(progress), clock_(std::move(clock)), lastPublishTime_(clock_()) {}

void ProgressPublisher::publishProgress() {
    std::lock_guard lock(progress_.mutex);
    if (!pendingHits_.empty()) {
        progress_.pendingHits.insert(progress_.pendingHits.end(), std::make_move_iterator(pendingHits_.begin()),
                                     std::make_move_iterator(pendingHits_.end()));
        pendingHits_.clear();
    }
    progress_.status = status_;
    lastPublishTime_ = clock_();
}

void ProgressPublisher::publishWithoutAllocating() noexcept {
    std::lock_guard lock(progress_.mutex);
    progress_.status.counters = status_.counters;
    progress_.status.message.swap(status_.message);
    if (progress_.pendingHits.empty()) progress_.pendingHits.swap(pendingHits_);
    lastPublishTime_ = clock_();
}

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace parvelo
