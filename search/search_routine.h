// One search from start to end, as the worker thread runs it.
#pragma once

#include <stop_token>

#include "search/progress.h"
#include "search/records.h"

namespace parvelo {

// What the window hands to the worker thread: the shared progress record of
// the window's state record and the request, moved in.
struct SearchClosure {
    SearchProgress& progress;
    SearchRequest request;
};

// Walks, searches and publishes; everything leaves through progress.
void runSearch(const SearchRequest& request, SearchProgress& progress, std::stop_token stop);

// The worker thread's function (std::jthread passes the token first):
// runSearch with the closure's request, then the closure is destroyed.
void searchThreadMain(std::stop_token stop, SearchClosure closure);

}  // namespace parvelo
