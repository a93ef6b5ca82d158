// The compiled search term and hit counting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parvelo {

struct SearchTerm {
    std::u16string text;           // stars folded, one removed at each end
    bool hasInnerWildcard = false; // a "*" remains inside text
};

// term: the normalised, upper-cased term.
SearchTerm compileSearchTerm(std::u16string_view term);

// Leftmost non-overlapping occurrences in a normalised, upper-cased page text;
// an inner "*" stands for any run of non-blank code units.
std::uint64_t countHits(const SearchTerm& term, std::u16string_view text);

}  // namespace parvelo
