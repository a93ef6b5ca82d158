// The platform's text data: space classification, invariant upper-casing and
// ordinal comparison ignoring case. Windows asks the system; other builds use
// Unicode tables.
#pragma once

#include <compare>
#include <string>

namespace parvelo {

// Whether the platform classifies one code unit from U+0100 to U+FFFE as a
// space character; a failing classification counts as no space.
bool isPlatformSpace(char16_t unit);

// Upper-cased by the invariant locale; an unchanged copy when the platform
// cannot map it. Pure; any thread; allocation failures throw std::bad_alloc.
std::u16string toUpperInvariant(const std::u16string& text);

// Ordinal comparison ignoring case of two zero-terminated texts: both
// upper-cased unit by unit with the platform's table, then compared as
// unsigned 16-bit units, a prefix first. unordered when the platform cannot
// compare them. Pure; any thread.
std::partial_ordering compareOrdinalIgnoreCase(const char16_t* a, const char16_t* b);

}  // namespace parvelo
