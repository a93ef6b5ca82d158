#include "app/file_system_path.h"

namespace parvelo {
namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::size_t rootNameLength(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
        return 2;
    if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
        std::size_t end = 2;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        return end;
    }
    return 0;
}

}  // namespace

bool sameFileSystemPath(std::u16string_view a, std::u16string_view b) {
    return FileSystemPathMatcher(a).matches(b);
}

FileSystemPathMatcher::FileSystemPathMatcher(std::u16string_view path) : rootLength_(rootNameLength(path)) {
    collapsed_.reserve(path.size());
    collapsed_.append(path.substr(0, rootLength_));
    for (std::size_t i = rootLength_; i < path.size(); ++i) {
        if (!isSeparator(path[i]))
            collapsed_.push_back(path[i]);
        else if (i == rootLength_ || !isSeparator(path[i - 1]))
            collapsed_.push_back(u'\\');
    }
}

bool FileSystemPathMatcher::matches(std::u16string_view other) const {
    // A root name is told by its first three code units; its separators are
    // compared as they stand, the rest collapsed on the fly.
    if (other.size() < rootLength_ || rootNameLength(other) != rootLength_) return false;
    std::size_t j = 0;
    for (std::size_t i = 0; i < other.size(); ++i) {
        char16_t c = other[i];
        if (i >= rootLength_ && isSeparator(c)) {
            if (i > rootLength_ && isSeparator(other[i - 1])) continue;
            c = u'\\';
        }
        if (j == collapsed_.size() || collapsed_[j] != c) return false;
        ++j;
    }
    return j == collapsed_.size();
}

}  // namespace parvelo
