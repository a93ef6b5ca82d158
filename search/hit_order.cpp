#include "search/hit_order.h"

#include <algorithm>
#include <string_view>

#include "search/text_platform.h"

namespace parvelo {
namespace {

bool isAscii(char16_t unit) { return unit < 0x80; }

char16_t asciiUpper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit; }

}  // namespace

std::partial_ordering compareFileNames(const std::u16string& a, const std::u16string& b) {
    // The platform's table upper-cases ASCII as ASCII does and the ordinal
    // comparison goes unit by unit, so a start that is equal after ASCII
    // upper-casing leaves the result to what follows it.
    const char16_t* left = a.c_str();
    const char16_t* right = b.c_str();
    for (; isAscii(*left) && isAscii(*right); ++left, ++right) {
        const char16_t x = asciiUpper(*left);
        const char16_t y = asciiUpper(*right);
        if (x != y || x == u'\0') return x <=> y;
    }
    return compareOrdinalIgnoreCase(left, right);
}

bool hitOrder(const SearchHit& a, const SearchHit& b) {
    if (a.hits != b.hits) return a.hits > b.hits;
    const std::partial_ordering names = compareFileNames(a.fileName, b.fileName);
    // char16_t compares as unsigned 16-bit, a shorter prefix first.
    if (names == 0) return std::u16string_view(a.path) < std::u16string_view(b.path);
    return names < 0;
}

void sortHits(std::vector<SearchHit>& hits) {
    std::sort(hits.begin(), hits.end(), hitOrder);
}

}  // namespace parvelo
