#include "search/hit_order.h"

#include <algorithm>
#include <string_view>

#include "search/text_platform.h"

namespace parvelo {

bool hitOrder(const SearchHit& a, const SearchHit& b) {
    if (a.hits != b.hits) return a.hits > b.hits;
    switch (compareOrdinalIgnoreCase(a.fileName, b.fileName)) {
    case 1:
        return true;
    case 2:
        // char16_t compares as unsigned 16-bit, a shorter prefix first.
        return std::u16string_view(a.path) < std::u16string_view(b.path);
    default:
        return false;
    }
}

void sortHits(std::vector<SearchHit>& hits) {
    std::sort(hits.begin(), hits.end(), hitOrder);
}

}  // namespace parvelo
