#include "search/file_pattern.h"

namespace parvelo {

std::u16string cleanFilePattern(std::u16string pattern) {
    // "\*" loses its backslash; a backslash that only comes to stand before
    // a star through a removal stays, because the search resumes at the star.
    std::size_t position = 0;
    while (pattern.size() >= position + 2) {
        position = pattern.find(u"\\*", position);
        if (position == std::u16string::npos) break;
        pattern.erase(position, 1);
    }
    std::u16string cleaned;
    cleaned.reserve(pattern.size());
    for (const char16_t c : pattern) {
        if (c != u'*' || cleaned.empty() || cleaned.back() != u'*') cleaned.push_back(c);
    }
    return cleaned;
}

bool matchFilePattern(std::u16string_view pattern, std::u16string_view name) {
    const std::size_t m = pattern.size();
    const std::size_t n = name.size();
    std::size_t p = 0;
    std::size_t i = 0;
    // Only the most recent star is a backtrack point; for "*" and "?" that
    // gives the same answer as full backtracking.
    bool starSeen = false;
    std::size_t starP = 0;
    std::size_t starI = 0;
    while (i < n) {
        if (p < m && pattern[p] == u'*') {
            starSeen = true;
            starP = p;
            starI = i;
            ++p;
        } else if (p < m && (pattern[p] == u'?' || pattern[p] == name[i])) {
            ++i;
            ++p;
        } else if (!starSeen) {
            return false;
        } else {
            ++starI;
            i = starI;
            p = starP + 1;
        }
    }
    while (p < m && pattern[p] == u'*') ++p;
    return p == m;
}

}  // namespace parvelo
