#include "search/search_term.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "search/text.h"

namespace parvelo {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

constexpr std::size_t kBlock = 32;

// Whether any of the kBlock positions holds first at its start and final at
// its end. Written without early exit so that the compiler vectorises it.
bool blockHasCandidate(const char16_t* starts, const char16_t* ends, char16_t first, char16_t final) {
    std::uint16_t any = 0;
    for (std::size_t j = 0; j < kBlock; ++j) {
        any |= static_cast<std::uint16_t>(-static_cast<int>((starts[j] == first) & (ends[j] == final)));
    }
    return any != 0;
}

// First position in [from, last] where needle starts, or kNotFound.
std::size_t findFrom(const char16_t* text, std::size_t from, std::size_t last, std::u16string_view needle) {
    const std::size_t m = needle.size();
    const char16_t first = needle.front();
    const char16_t final = needle.back();
    const char16_t* const ends = text + (m - 1);
    const auto matchesAt = [&](std::size_t k) {
        return text[k] == first && ends[k] == final &&
               std::memcmp(text + k + 1, needle.data() + 1, (m - 1) * sizeof(char16_t)) == 0;
    };
    std::size_t k = from;
    while (k <= last && last - k >= kBlock - 1) {
        if (blockHasCandidate(text + k, ends + k, first, final)) {
            for (std::size_t j = 0; j < kBlock; ++j) {
                if (matchesAt(k + j)) return k + j;
            }
        }
        k += kBlock;
    }
    for (; k <= last; ++k) {
        if (matchesAt(k)) return k;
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
    const std::size_t n = text.size();
    const std::u16string_view firstUnit = term.substr(0, 1);
    const auto state = std::make_unique<bool[]>(m + 1);
    std::uint64_t count = 0;
    bool active = false;
    for (std::size_t k = 0; k < n; ++k) {
        if (!active) {
            // While every flag is false only the term's first unit can set
            // one, so the units before it would leave all flags false.
            k = findFrom(text.data(), k, n - 1, firstUnit);
            if (k == kNotFound) break;
        }
        const char16_t ch = text[k];
        const bool white = isWhitespaceChar(ch);
        active = false;
        for (std::size_t i = m; i >= 1; --i) {
            if (term[i - 1] == u'*') {
                state[i] = !white && (state[i] || state[i - 1]);
            } else if (i == 1) {
                state[1] = ch == term[0];
            } else {
                state[i] = ch == term[i - 1] && (state[i - 1] || (term[i - 2] == u'*' && state[i - 2]));
            }
            active = active || state[i];
        }
        if (state[m]) {
            ++count;
            std::fill_n(state.get(), m + 1, false);
            active = false;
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
