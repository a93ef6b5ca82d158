// White-space classification and normalisation on UTF-16 code units (the
// invariant upper-casing is platform data: text_platform.h). Pure functions;
// safe on any thread. Allocation failures throw std::bad_alloc.
#pragma once

#include <string>
#include <string_view>

namespace parvelo {

// The fixed set below U+0100, U+2007 and U+202F, and whatever the platform
// classifies as space from U+0100 to U+FFFE; never U+FFFF.
bool isWhitespaceChar(char16_t c);

// Every run of white space becomes one blank, soft hyphens vanish, both ends trimmed.
std::u16string normalizeWhitespace(std::u16string_view text);

}  // namespace parvelo
