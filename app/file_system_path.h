// Equality of file-system paths as the window uses it to find a record again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace parvelo {

// Equal root names ("X:" or a leading pair of separators and the server name
// after it), code unit for code unit; the rest equal code unit for code unit,
// except that every run of separators ("\" or "/", in any mix) counts as one.
// Letter case counts.
bool sameFileSystemPath(std::u16string_view a, std::u16string_view b);

// One path prepared once for comparing many others against it, each in a
// single pass over its code units; the same answers as sameFileSystemPath.
class FileSystemPathMatcher {
public:
    explicit FileSystemPathMatcher(std::u16string_view path);
    bool matches(std::u16string_view other) const;

private:
    std::size_t rootLength_;
    std::u16string collapsed_;  // root name, then the rest with each separator run as one "\"
};

}  // namespace parvelo
