// The order of the final result list.
#pragma once

#include <vector>

#include "search/records.h"

namespace parvelo {

// More hits first, then file name ignoring case, then full path by code units.
bool hitOrder(const SearchHit& a, const SearchHit& b);

void sortHits(std::vector<SearchHit>& hits);

}  // namespace parvelo
