#include "search/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/text_platform.h"
#include "tests/support/wine.h"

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

// The units whose Unicode upper case does not lower-case back to them. Without
// LCMAP_LINGUISTIC_CASING, Windows upper-cases by its default (file-system)
// casing table, which leaves out such one-way mappings but for final sigma;
// the ordinal comparison upper-cases by the same table.
TEST(Text, OneWayCaseMappings) {
    const struct {
        char16_t unit;
        char16_t unicodeUpper;
        bool mapped;
    } cases[] = {
        {0x00B5, 0x039C, false},  // micro sign
        {0x0131, 0x0049, false},  // dotless i
        {0x017F, 0x0053, false},  // long s
        {0x01C5, 0x01C4, false},  // title case Dž
        {0x01C8, 0x01C7, false},  // title case Lj
        {0x01CB, 0x01CA, false},  // title case Nj
        {0x01F2, 0x01F1, false},  // title case Dz
        {0x0345, 0x0399, false},  // combining ypogegrammeni
        {0x03C2, 0x03A3, true},   // final sigma
        {0x03D0, 0x0392, false},  // beta symbol
        {0x03D1, 0x0398, false},  // theta symbol
        {0x03D5, 0x03A6, false},  // phi symbol
        {0x03D6, 0x03A0, false},  // pi symbol
        {0x03F0, 0x039A, false},  // kappa symbol
        {0x03F1, 0x03A1, false},  // rho symbol
        {0x03F5, 0x0395, false},  // lunate epsilon symbol
        {0x1C80, 0x0412, false},  // Cyrillic rounded ve
        {0x1C81, 0x0414, false},  // Cyrillic long-legged de
        {0x1C82, 0x041E, false},  // Cyrillic narrow o
        {0x1C83, 0x0421, false},  // Cyrillic wide es
        {0x1C84, 0x0422, false},  // Cyrillic tall te
        {0x1C85, 0x0422, false},  // Cyrillic three-legged te
        {0x1C86, 0x042A, false},  // Cyrillic tall hard sign
        {0x1C87, 0x0462, false},  // Cyrillic tall yat
        {0x1C88, 0xA64A, false},  // Cyrillic unblended uk
        {0x1E9B, 0x1E60, false},  // long s with dot above
        {0x1FBE, 0x0399, false},  // Greek prosgegrammeni
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        // Wine's tables leave out every one-way mapping, final sigma too.
        if (c.mapped && testsupport::runningUnderWine()) continue;
        const std::u16string unit(1, c.unit);
        const std::u16string upper(1, c.unicodeUpper);
        EXPECT_EQ(toUpperInvariant(u"x" + unit + u"y"), u"X" + (c.mapped ? upper : unit) + u"Y");
        EXPECT_EQ(compareOrdinalIgnoreCase(unit.c_str(), upper.c_str()) == 0, c.mapped);
    }
}

TEST(Text, FinalSigmaMatchesItsCapital) {
    if (testsupport::runningUnderWine()) GTEST_SKIP() << "Wine leaves final sigma alone";
    EXPECT_EQ(toUpperInvariant(u"\u03BB\u03CC\u03B3\u03BF\u03C2"), u"\u039B\u038C\u0393\u039F\u03A3");
    EXPECT_EQ(toUpperInvariant(u"\u03C3\u03C2"), u"\u03A3\u03A3");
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
    constexpr auto less = std::partial_ordering::less;
    constexpr auto equal = std::partial_ordering::equivalent;
    constexpr auto greater = std::partial_ordering::greater;
    const struct {
        std::u16string a;
        std::u16string b;
        std::partial_ordering result;
    } cases[] = {
        {u"", u"", equal},
        {u"a", u"A", equal},
        {u"\u00E4x", u"\u00C4X", equal},
        {u"a", u"b", less},
        {u"B", u"a", greater},
        {u"ab", u"abc", less},
        {u"abc", u"AB", greater},
        {u"", u"a", less},
        {u"a", u"_", less},   // upper-cased, 'A' sorts before '_'
        {u"z", u"\u00E4", less},
        {u"\uFF41", u"a", greater},  // unsigned: U+FF41 upper-cases to U+FF21
        {std::u16string(u"a\0b", 3), std::u16string(u"A\0c", 3), equal},
        {std::u16string(u"a\0b", 3), u"a", equal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
        EXPECT_TRUE(compareOrdinalIgnoreCase(c.a.c_str(), c.b.c_str()) == c.result);
    }
}

}  // namespace
}  // namespace parvelo
