#include "search/hit_order.h"

#include <algorithm>
#include <compare>
#include <string_view>

#include "search/text_platform.h"

namespace parvelo {

bool hitOrder(const SearchHit& a, const SearchHit& b) {
    if (a.hits != b.hits) return a.hits > b.hits;
    const std::partial_ordering names = compareOrdinalIgnoreCase(a.fileName.c_str(), b.fileName.c_str());
    // char16_t compares as unsigned 16-bit, a shorter prefix first.
    if (names == 0) return std::u16string_view(a.path) < std::u16string_view(b.path);
    return names < 0;
}

void sortHits(std::vector<SearchHit>& hits) {
    std::sort(hits.begin(), hits.end(), hitOrder);
}

}  // namespace parvelo
