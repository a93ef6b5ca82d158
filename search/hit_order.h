// The order of the final result list.
#pragma once

#include <compare>
#include <string>
#include <vector>

#include "search/records.h"

namespace parvelo {

// More hits first, then file name ignoring case, then full path by code units.
bool hitOrder(const SearchHit& a, const SearchHit& b);

void sortHits(std::vector<SearchHit>& hits);

// The file-name key of hitOrder: the same result as compareOrdinalIgnoreCase
// on the whole names, which it asks only from the first unit outside ASCII.
std::partial_ordering compareFileNames(const std::u16string& a, const std::u16string& b);

}  // namespace parvelo
