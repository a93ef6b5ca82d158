#include "search/search_term.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

// The pipeline the search routine applies to a typed term.
SearchTerm compileTyped(const std::u16string& typed) {
    return compileSearchTerm(toUpperInvariant(normalizeWhitespace(typed)));
}

TEST(SearchTerm, Compile) {
    const struct {
        std::u16string term;
        std::u16string text;
        bool inner;
    } cases[] = {
        {u"", u"", false},           {u"*", u"", false},          {u"**", u"", false},
        {u"***", u"", false},        {u"abc", u"abc", false},     {u"*abc*", u"abc", false},
        {u"*a*", u"a", false},       {u"*a", u"a", false},        {u"a*", u"a", false},
        {u"*a**", u"a", false},      {u"a**b", u"a*b", true},     {u"*a*b*", u"a*b", true},
        {u"**a**b**", u"a*b", true}, {u"a*b*c", u"a*b*c", true},  {u"a* *b", u"a* *b", true},
        {u"hello *", u"hello ", false}, {u"* hello", u" hello", false},
        {u" ", u" ", false},         {u"* *", u" ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.term));
        const SearchTerm compiled = compileSearchTerm(c.term);
        EXPECT_EQ(compiled.text, c.text);
        EXPECT_EQ(compiled.hasInnerWildcard, c.inner);
    }
}

TEST(SearchTerm, CountHits) {
    const struct {
        std::u16string term;  // compiled text
        std::u16string text;
        std::uint64_t count;
    } cases[] = {
        {u"AAAA", u"AAAAAAAAA", 2},
        {u"AA", u"AAAAA", 2},
        {u"ABA", u"ABABA", 1},
        {u"ABC", u"XABCABCY", 2},
        {u"A*B", u"AB AXB AXXB", 3},
        {u"A*B", u"AXBYB", 1},
        {u"A*B", u"AXBXB AB", 2},
        {u"A*B", u"A B", 0},
        {u"A*A", u"AAA", 1},
        {u"A*A", u"AAAA", 2},
        {u"A*BC", u"ABXBC", 1},
        {u"A*B*C", u"AXBXC AC", 1},
        {u"A* *B", u"AX YB", 1},
        {u"A* *B", u"A B", 1},
        {u"A* B", u"AXY B A B", 2},
        {u" A *B", u"X A XB", 1},
        {u"HELLO ", u"HELLO WORLD HELLO", 1},
        // Edge cases: empty term, term longer than or equal to the text, overlaps.
        {u"", u"ANY TEXT", 0},
        {u"", u"", 0},
        {u"ABC", u"", 0},
        {u"A*B", u"", 0},
        {u"ABCD", u"ABC", 0},
        {u"A*BCD", u"ABC", 0},
        {u"ABC", u"ABC", 1},
        {u"A*C", u"ABC", 1},
        {u"AA", u"AAA", 1},
        {u"A", u"BANANA", 3},
        {u"\u00C4\u00D6", u"X\u00C4\u00D6\u00C4\u00D6", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.term) + " in " + ::testing::PrintToString(c.text));
        const SearchTerm term{c.term, c.term.find(u'*') != std::u16string::npos && c.term.size() > 1};
        EXPECT_EQ(countHits(term, c.text), c.count);
    }
}

TEST(SearchTerm, TypedTermsThatCountTheSame) {
    const std::u16string page = toUpperInvariant(normalizeWhitespace(u"abc xAbC\u00A0ABCabc  map-969 Map 969 map969"));
    const struct {
        std::u16string typed;
        std::uint64_t count;
    } cases[] = {
        {u"abc", 4},      {u"*abc", 4},       {u"abc*", 4},      {u"*abc*", 4},
        {u" ABC\t", 4},   {u"map*969", 2},    {u"map**969", 2},  {u"**map*969**", 2},
        {u"map* *969", 1}, {u"map *", 1},      {u"abc *", 3},     {u"* map", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.typed));
        EXPECT_EQ(countHits(compileTyped(c.typed), page), c.count);
    }
}

TEST(SearchTerm, TrailingBlankNeverMatchesAtTheEndOfAPage) {
    const SearchTerm term = compileTyped(u"hello *");
    EXPECT_EQ(countHits(term, toUpperInvariant(normalizeWhitespace(u"Hello  "))), 0u);
    EXPECT_EQ(countHits(term, toUpperInvariant(normalizeWhitespace(u"Hello world"))), 1u);
}

TEST(SearchTerm, PlainCountOnLongTexts) {
    // Occurrences at every offset around the scanner's blocks, and near the end.
    for (std::size_t gap = 0; gap < 70; ++gap) {
        std::u16string text(gap, u'X');
        text += u"ABCA";
        text += std::u16string(gap, u'Y');
        text += u"ABCA";
        SCOPED_TRACE(gap);
        EXPECT_EQ(countHits(compileSearchTerm(u"ABCA"), text), 2u);
        EXPECT_EQ(countHits(compileSearchTerm(u"A"), text), 4u);
        EXPECT_EQ(countHits(compileSearchTerm(u"ABCAX"), text), 0u);
    }
    const std::u16string many(1000, u'A');
    EXPECT_EQ(countHits(compileSearchTerm(u"AAA"), many), 333u);
    EXPECT_EQ(countHits(compileSearchTerm(many), many), 1u);
}

// Reference of the same meaning, by brute force: a term matches a stretch
// when its literals match exactly and each "*" takes a run of non-blank
// units; the leftmost start wins, with its shortest end, and counting goes
// on after that end.
bool matchesWhole(std::u16string_view term, std::u16string_view text) {
    if (term.empty()) return text.empty();
    if (term[0] == u'*') {
        for (std::size_t take = 0; take <= text.size(); ++take) {
            if (take > 0 && text[take - 1] == u' ') return false;
            if (matchesWhole(term.substr(1), text.substr(take))) return true;
        }
        return false;
    }
    return !text.empty() && text[0] == term[0] && matchesWhole(term.substr(1), text.substr(1));
}

std::uint64_t referenceCount(std::u16string_view term, std::u16string_view text) {
    if (term.empty()) return 0;
    std::uint64_t count = 0;
    std::size_t from = 0;
    for (;;) {
        bool found = false;
        for (std::size_t start = from; start < text.size() && !found; ++start) {
            for (std::size_t end = start + 1; end <= text.size(); ++end) {
                if (matchesWhole(term, text.substr(start, end - start))) {
                    ++count;
                    from = end;
                    found = true;
                    break;
                }
            }
        }
        if (!found) return count;
    }
}

TEST(SearchTerm, AgreesWithBruteForceOnRandomTerms) {
    std::mt19937 random(20261216);
    const std::u16string termUnits = u"AB *";
    const std::u16string textUnits = u"AAB *\u00C4";
    const auto pick = [&](const std::u16string& units, std::size_t length) {
        std::u16string s;
        for (std::size_t i = 0; i < length; ++i) s += units[random() % units.size()];
        return s;
    };
    int wildcardTerms = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::u16string typed = pick(termUnits, 1 + random() % 6);
        // Page texts are normalised: single blanks between other units.
        const std::u16string text = normalizeWhitespace(pick(textUnits, random() % 80));
        const SearchTerm term = compileSearchTerm(typed);
        if (term.hasInnerWildcard) ++wildcardTerms;
        const std::uint64_t expected = referenceCount(term.text, text);
        const std::uint64_t got = countHits(term, text);
        if (got != expected) {
            ADD_FAILURE() << ::testing::PrintToString(term.text) << " in " << ::testing::PrintToString(text)
                          << ": " << got << " instead of " << expected;
            return;
        }
    }
    EXPECT_GT(wildcardTerms, 1000);
}

}  // namespace
}  // namespace parvelo
