// Path equality as the end of a search uses it to find the selected file again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/file_system_path.h"

namespace parvelo {
namespace {

struct PathPair {
    std::u16string a;
    std::u16string b;
    bool same;
};

const std::vector<PathPair> kPairs = {
    {u"C:\\a\\b.pdf", u"C:\\a\\b.pdf", true},
    {u"C:\\a\\b.pdf", u"C:/a/b.pdf", true},
    {u"C:\\a\\\\b.pdf", u"C:\\a\\b.pdf", true},
    {u"C:\\a\\/\\b.pdf", u"C:/a/b.pdf", true},
    {u"C:\\\\a\\b.pdf", u"C:\\a\\b.pdf", true},
    {u"C:\\a\\\\", u"C:\\a\\", true},
    {u"a/b", u"a\\b", true},
    {u"\\a", u"/a", true},
    {u"", u"", true},
    {u"\\\\server\\share\\x.pdf", u"\\\\server\\\\share\\x.pdf", true},
    // Letter case counts, in the root name too.
    {u"C:\\a\\B.pdf", u"C:\\a\\b.pdf", false},
    {u"C:\\a\\b.pdf", u"c:\\a\\b.pdf", false},
    {u"\\\\Server\\share", u"\\\\server\\share", false},
    // Root names compare code unit for code unit, their separators too.
    {u"\\\\server\\share\\x.pdf", u"//server/share/x.pdf", false},
    {u"\\\\a", u"\\a", false},
    // A separator right after the root name in one path only.
    {u"C:a\\b.pdf", u"C:\\a\\b.pdf", false},
    {u"C:\\a\\", u"C:\\a", false},
    {u"C:\\a\\b", u"C:\\a\\bc", false},
    {u"C:\\a\\b", u"C:\\a\\b\\c", false},
    {u"C:\\a", u"", false},
};

TEST(FileSystemPath, PairsCompareAsFileSystemPathsBothWays) {
    for (const PathPair& pair : kPairs) {
        EXPECT_EQ(sameFileSystemPath(pair.a, pair.b), pair.same) << std::string(pair.a.begin(), pair.a.end())
                                                                  << " / " << std::string(pair.b.begin(), pair.b.end());
        EXPECT_EQ(sameFileSystemPath(pair.b, pair.a), pair.same) << std::string(pair.b.begin(), pair.b.end())
                                                                  << " / " << std::string(pair.a.begin(), pair.a.end());
    }
}

TEST(FileSystemPath, OneMatcherAnswersForManyPaths) {
    const FileSystemPathMatcher matcher(u"C:\\a\\\\b.pdf");
    const struct {
        std::u16string other;
        bool matches;
    } cases[] = {{u"C:\\a\\c.pdf", false}, {u"C:/a/b.pdf", true},  {u"C:\\a\\b.pdf", true},
                 {u"C:\\a\\b.pd", false},  {u"C:\\a\\b.pdfx", false}, {u"D:\\a\\b.pdf", false}};
    for (const auto& c : cases)
        EXPECT_EQ(matcher.matches(c.other), c.matches) << std::string(c.other.begin(), c.other.end());
}

}  // namespace
}  // namespace parvelo
