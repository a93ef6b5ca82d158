// The file-name pattern: "*" any run of code units, "?" exactly one.
#pragma once

#include <string>
#include <string_view>

namespace parvelo {

// Removes the backslash before each star, then folds star runs. A non-empty
// input never gives an empty result.
std::u16string cleanFilePattern(std::u16string pattern);

// Whole-name match; both sides already upper-cased with toUpperInvariant.
bool matchFilePattern(std::u16string_view pattern, std::u16string_view name);

}  // namespace parvelo
