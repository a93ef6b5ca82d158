// The platform's text data: space classification, invariant upper-casing
// (toUpperInvariant in text.h is defined beside these) and ordinal comparison
// ignoring case. Windows asks the system; other builds use Unicode tables.
#pragma once

#include <string>

namespace parvelo {

// Whether the platform classifies one code unit from U+0100 to U+FFFE as a
// space character; a failing classification counts as no space.
bool isPlatformSpace(char16_t unit);

// Ordinal comparison ignoring case, up to the first U+0000 of each side:
// 1 when a sorts first, 2 when both are equal, 3 when b sorts first, 0 on
// failure. Pure; any thread.
int compareOrdinalIgnoreCase(const std::u16string& a, const std::u16string& b);

}  // namespace parvelo
