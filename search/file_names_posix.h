// File names on POSIX systems are bytes; the engine's paths are UTF-16.
// Bytes that are not valid UTF-8 travel as the lone code units
// U+DC80..U+DCFF, so every listed name can be opened again. POSIX builds only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvelo {

// A listed name (NUL-terminated bytes) as UTF-16.
std::u16string decodeFileName(const char* bytes);

// A path or name as the bytes the file system takes; nothing for one that
// names no file (another lone surrogate, or U+0000).
std::optional<std::string> encodeFileName(std::u16string_view text);

}  // namespace parvelo
