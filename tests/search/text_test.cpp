#include "search/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/text_platform.h"

namespace parvelo {
namespace {

// Lone surrogates cannot be written as literals.
constexpr char16_t kHigh = 0xD83D;
constexpr char16_t kLow = 0xDE00;

TEST(Text, WhitespaceBelowU0100IsExactlyTheFixedEight) {
    const std::u16string fixed = u"\u0009\u000A\u000B\u000C\u000D\u0020\u0085\u00A0";
    for (char16_t c = 0; c < 0x100; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(isWhitespaceChar(c), fixed.find(c) != std::u16string::npos);
    }
}

TEST(Text, WhitespaceFixedPointsAboveU00FF) {
    const struct {
        char16_t unit;
        bool white;
    } cases[] = {
        {u'\u2007', true},  {u'\u202F', true},  {u'\u1680', true},  {u'\u3000', true},
        {u'\u2028', true},  {u'\u2003', true},  {u'\u200B', false}, {u'\uFEFF', false},
        {u'\uFFFF', false}, {u'\u0100', false}, {u'\u4E2D', false}, {kHigh, false},
        {kLow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_EQ(isWhitespaceChar(c.unit), c.white);
    }
}

TEST(Text, NormalizeWhitespace) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"", u""},
        {u" ", u""},
        {u"\u0009\u000D\u000A", u""},
        {u"\u00AD", u""},
        {u" \u00AD \u3000", u""},
        {u"  a  b  ", u"a b"},
        {u"a\u0009\u000Ab", u"a b"},
        {u"a\u00A0\u2007\u202Fb", u"a b"},
        {u"a\u0085b", u"a b"},
        {u"a\u1680\u2028\u3000b", u"a b"},
        {u"a\u001Fb", u"a\u001Fb"},
        {u"a\uFFFFb", u"a\uFFFFb"},
        {u"a\u200B\uFEFFb", u"a\u200B\uFEFFb"},
        {u"Trenn\u00ADung", u"Trennung"},
        {u"a \u00AD b", u"a b"},
        {u"\u00AD a", u"a"},
        {u"a \u00AD", u"a"},
        {u"a b", u"a b"},
        {std::u16string{u'x', kHigh, kLow, u' ', kLow, u'y'}, std::u16string{u'x', kHigh, kLow, u' ', kLow, u'y'}},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        const std::u16string once = normalizeWhitespace(c.in);
        EXPECT_EQ(once, c.out);
        EXPECT_EQ(normalizeWhitespace(once), once);
    }
}

TEST(Text, NormalizeReadsOnlyItsView) {
    const std::u16string buffer = u"xx a \u00A0b yy";
    EXPECT_EQ(normalizeWhitespace(std::u16string_view(buffer).substr(2, 6)), u"a b");
}

TEST(Text, ToUpperInvariant) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"", u""},
        {u"abc", u"ABC"},
        {u"\u00E4\u00F6\u00FC", u"\u00C4\u00D6\u00DC"},
        {u"a*b c", u"A*B C"},
        {u"map*969 ?\\/:", u"MAP*969 ?\\/:"},
        {u"\u00E9t\u00E9 \u03B1\u03B2 \u0436", u"\u00C9T\u00C9 \u0391\u0392 \u0416"},
        {u"ABC 123", u"ABC 123"},
        {u"\u00FF\u0101", u"\u0178\u0100"},
        {std::u16string{kHigh, u'x', kLow}, std::u16string{kHigh, u'X', kLow}},
        {std::u16string(u"a\0b", 3), std::u16string(u"A\0B", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(toUpperInvariant(c.in), c.out);
    }
}

TEST(Text, LongPageText) {
    std::u16string text;
    std::u16string expected;
    for (int i = 0; i < 5000; ++i) {
        text += u"Stra\u00DFe\u00A0 gro\u00DF\u00AD\u2028";
        expected += u"STRA\u00DFE GRO\u00DF ";
    }
    expected.pop_back();
    EXPECT_EQ(toUpperInvariant(normalizeWhitespace(text)), expected);
}

// The rules one unit at a time, as plainly as they can be written.
std::u16string referenceNormalize(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) {
        if (isWhitespaceChar(c)) {
            if (!out.empty() && out.back() != u' ') out.push_back(u' ');
        } else if (c != u'\u00AD') {
            out.push_back(c);
        }
    }
    if (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

TEST(Text, NormalizeAgreesWithTheRulesOnRandomText) {
    std::mt19937 random(777);
    // Letters weigh most, so that long stretches without white space occur too.
    const std::u16string units = u"aaaaaaaabbbbbbbb\u00E4\u00E4  \t\r\n\u00A0\u0085\u00AD\u001F\u3000\u2007\u200B\u4E2D\uFFFF";
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const std::size_t length = random() % 120;
        for (std::size_t i = 0; i < length; ++i) text += units[random() % units.size()];
        const std::u16string expected = referenceNormalize(text);
        if (normalizeWhitespace(text) != expected) {
            ADD_FAILURE() << ::testing::PrintToString(text);
            return;
        }
    }
}

TEST(Text, CompareOrdinalIgnoreCase) {
    const struct {
        std::u16string a;
        std::u16string b;
        int result;
    } cases[] = {
        {u"", u"", 2},
        {u"a", u"A", 2},
        {u"\u00E4x", u"\u00C4X", 2},
        {u"a", u"b", 1},
        {u"B", u"a", 3},
        {u"ab", u"abc", 1},
        {u"abc", u"AB", 3},
        {u"", u"a", 1},
        {u"a", u"_", 1},   // upper-cased, 'A' sorts before '_'
        {u"z", u"\u00E4", 1},
        {std::u16string(u"a\0b", 3), std::u16string(u"A\0c", 3), 2},
        {std::u16string(u"a\0b", 3), u"a", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
        EXPECT_EQ(compareOrdinalIgnoreCase(c.a, c.b), c.result);
    }
}

}  // namespace
}  // namespace parvelo
