#include "search/search_term.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "search/text.h"

namespace parvelo {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// First position in [from, last] where needle starts, or kNotFound. The
// candidates are filtered a block at a time on the needle's first and last
// units, a loop without early exit that the compiler vectorises.
std::size_t findFrom(const char16_t* text, std::size_t from, std::size_t last, std::u16string_view needle) {
    const std::size_t m = needle.size();
    const char16_t first = needle.front();
    const char16_t final = needle.back();
    const char16_t* const tail = text + (m - 1);
    const auto matchesAt = [&](std::size_t k) {
        return std::memcmp(text + k + 1, needle.data() + 1, (m - 1) * sizeof(char16_t)) == 0;
    };
    constexpr std::size_t kBlock = 32;
    std::size_t k = from;
    while (k <= last && last - k >= kBlock - 1) {
        std::uint32_t candidates = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            candidates |= static_cast<std::uint32_t>((text[k + j] == first) & (tail[k + j] == final)) << j;
        }
        while (candidates != 0) {
            const std::size_t j = static_cast<std::size_t>(std::countr_zero(candidates));
            if (matchesAt(k + j)) return k + j;
            candidates &= candidates - 1;
        }
        k += kBlock;
    }
    for (; k <= last; ++k) {
        if (text[k] == first && tail[k] == final && matchesAt(k)) return k;
    }
    return kNotFound;
}

std::uint64_t countPlain(std::u16string_view term, std::u16string_view text) {
    const std::size_t m = term.size();
    const std::size_t n = text.size();
    if (m > n) return 0;
    const std::size_t last = n - m;
    std::uint64_t count = 0;
    for (std::size_t k = 0; k <= last;) {
        k = findFrom(text.data(), k, last, term);
        if (k == kNotFound) break;
        ++count;
        k += m;
    }
    return count;
}

// state[i]: the first i units of the term match a stretch that ends at the
// current unit and begins after the last counted occurrence; at a star it
// means the star has taken at least one unit. Counting at the earliest
// possible end keeps occurrences from overlapping.
std::uint64_t countWildcard(std::u16string_view term, std::u16string_view text) {
    const std::size_t m = term.size();
    const auto state = std::make_unique<bool[]>(m + 1);
    std::uint64_t count = 0;
    for (const char16_t ch : text) {
        const bool white = isWhitespaceChar(ch);
        for (std::size_t i = m; i >= 1; --i) {
            if (term[i - 1] == u'*') {
                state[i] = !white && (state[i] || state[i - 1]);
            } else if (i == 1) {
                state[1] = ch == term[0];
            } else {
                state[i] = ch == term[i - 1] && (state[i - 1] || (term[i - 2] == u'*' && state[i - 2]));
            }
        }
        if (state[m]) {
            ++count;
            std::fill_n(state.get(), m + 1, false);
        }
    }
    return count;
}

}  // namespace

SearchTerm compileSearchTerm(std::u16string_view term) {
    SearchTerm compiled;
    std::u16string& text = compiled.text;
    text.reserve(term.size());
    for (const char16_t c : term) {
        if (c != u'*' || text.empty() || text.back() != u'*') text.push_back(c);
    }
    if (text.empty()) return compiled;
    if (text.front() == u'*') text.erase(0, 1);
    if (text.empty()) return compiled;
    if (text.back() == u'*') text.pop_back();
    compiled.hasInnerWildcard = text.find(u'*') != std::u16string::npos;
    return compiled;
}

std::uint64_t countHits(const SearchTerm& term, std::u16string_view text) {
    if (term.text.empty()) return 0;
    if (!term.hasInnerWildcard) return countPlain(term.text, text);
    return countWildcard(term.text, text);
}

}  // namespace parvelo
