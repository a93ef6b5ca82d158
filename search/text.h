// Text normalisation and invariant upper-casing on UTF-16 code units.
// Pure functions; safe on any thread. Allocation failures throw std::bad_alloc.
#pragma once

#include <string>
#include <string_view>

namespace parvelo {

// The fixed set below U+0100, U+2007 and U+202F, and whatever the platform
// classifies as space from U+0100 to U+FFFE; never U+FFFF.
bool isWhitespaceChar(char16_t c);

// Every run of white space becomes one blank, soft hyphens vanish, both ends trimmed.
std::u16string normalizeWhitespace(std::u16string_view text);

// Upper-cased by the invariant locale; an unchanged copy when the platform cannot map it.
std::u16string toUpperInvariant(const std::u16string& text);

}  // namespace parvelo
