// The system's own text data: CT_CTYPE1 classification, invariant-locale
// upper-casing and ordinal comparison.
#include <windows.h>

#include <climits>

#include "search/text.h"
#include "search/text_platform.h"
#include "search/wide_text_windows.h"

namespace parvelo {

bool isPlatformSpace(char16_t unit) {
    const wchar_t source = static_cast<wchar_t>(unit);
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &source, 1, &type)) return false;
    return (type & C1_SPACE) != 0;
}

std::u16string toUpperInvariant(const std::u16string& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return text;
    const int length = static_cast<int>(text.size());
    const int upperLength = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wideChars(text), length,
                                          nullptr, 0, nullptr, nullptr, 0);
    if (upperLength <= 0) return text;
    std::u16string upper(static_cast<std::size_t>(upperLength), u'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wideChars(text), length,
                      wideChars(upper), upperLength, nullptr, nullptr, 0) == 0) {
        return text;
    }
    return upper;
}

std::partial_ordering compareOrdinalIgnoreCase(const char16_t* a, const char16_t* b) {
    switch (CompareStringOrdinal(wideChars(a), -1, wideChars(b), -1, TRUE)) {
    case CSTR_LESS_THAN:
        return std::partial_ordering::less;
    case CSTR_EQUAL:
        return std::partial_ordering::equivalent;
    case CSTR_GREATER_THAN:
        return std::partial_ordering::greater;
    default:
        return std::partial_ordering::unordered;
    }
}

}  // namespace parvelo
