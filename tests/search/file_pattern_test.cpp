#include "search/file_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace parvelo {
namespace {

TEST(FilePattern, Clean) {
    const struct {
        std::u16string typed;
        std::u16string cleaned;
    } cases[] = {
        {u"Dok\\*", u"Dok*"},
        {u"\\*\\*", u"*"},
        {u"*\\**", u"*"},
        {u"a\\\\*", u"a\\*"},
        {u"**x***", u"*x*"},
        {u"a\\b", u"a\\b"},
        {u"\\", u"\\"},
        {u"*", u"*"},
        {u"??", u"??"},
        {u"\\*", u"*"},
        {u"Dok*.pdf", u"Dok*.pdf"},
        {u"x\\", u"x\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.typed));
        EXPECT_EQ(cleanFilePattern(c.typed), c.cleaned);
    }
}

TEST(FilePattern, Match) {
    const struct {
        std::u16string pattern;
        std::u16string name;
        bool matches;
    } cases[] = {
        {u"DOK*", u"DOKUMENT.PDF", true},
        {u"DOK*", u"DOK.PDF", true},
        {u"DOK*", u"MEIN DOK.PDF", false},
        {u"*DOK*", u"MEIN DOK.PDF", true},
        {u"BERICHT", u"BERICHT.PDF", false},
        {u"BERICHT.PDF", u"BERICHT.PDF", true},
        {u"BERICHT*", u"BERICHT.PDF", true},
        {u"?.PDF", u"A.PDF", true},
        {u"?.PDF", u"AB.PDF", false},
        {u"*AB.PDF", u"AAB.PDF", true},
        {u"A*B*C.PDF", u"AXBYC.PDF", true},
        {u"A*B*C.PDF", u"AXBYCZ.PDF", false},
        {u"*", u"ANY NAME.PDF", true},
        {u"??.PDF", u"\U0001F600.PDF", true},
        {u"?.PDF", u"\U0001F600.PDF", false},
        {u"*.PDF*", u"X.PDF", true},
        {u"X.PDF?", u"X.PDF", false},
        {u"\u00C4RGER*", u"\u00C4RGER.PDF", true},
        {u"*", u"", true},
        {u"?", u"", false},
        {u"A", u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pattern) + " vs " + ::testing::PrintToString(c.name));
        EXPECT_EQ(matchFilePattern(c.pattern, c.name), c.matches);
    }
}

// Full backtracking over every split, the plain meaning of "*" and "?".
bool referenceMatch(std::u16string_view pattern, std::u16string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == u'*') {
        for (std::size_t take = 0; take <= name.size(); ++take) {
            if (referenceMatch(pattern.substr(1), name.substr(take))) return true;
        }
        return false;
    }
    return !name.empty() && (pattern[0] == u'?' || pattern[0] == name[0]) &&
           referenceMatch(pattern.substr(1), name.substr(1));
}

TEST(FilePattern, AgreesWithFullBacktrackingOnRandomPatterns) {
    std::mt19937 random(1216);
    const std::u16string units = u"AB *?";
    const auto pick = [&](std::size_t length) {
        std::u16string s;
        for (std::size_t i = 0; i < length; ++i) s += units[random() % units.size()];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::u16string typed = pick(1 + random() % 7);
        const std::u16string pattern = cleanFilePattern(typed);
        ASSERT_FALSE(pattern.empty());
        const std::u16string name = pick(random() % 12);
        const bool expected = referenceMatch(pattern, name);
        if (matchFilePattern(pattern, name) != expected ||
            matchFilePattern(typed, name) != referenceMatch(typed, name)) {
            ADD_FAILURE() << ::testing::PrintToString(typed) << " vs " << ::testing::PrintToString(name);
            return;
        }
    }
}

}  // namespace
}  // namespace parvelo
