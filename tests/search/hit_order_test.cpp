#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/hit_order.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

SearchHit makeHit(std::uint64_t hits, std::u16string fileName, std::u16string path) {
    SearchHit hit;
    hit.path = std::move(path);
    hit.fileName = std::move(fileName);
    hit.hitsText = decimalText(hits);
    hit.hits = hits;
    return hit;
}

TEST(HitOrder, TableOfPairs) {
    const struct {
        const char* what;
        SearchHit first;
        SearchHit second;
    } cases[] = {
        {"more hits first, whatever the names", makeHit(5, u"z.pdf", u"C:\\z.pdf"), makeHit(3, u"a.pdf", u"C:\\a.pdf")},
        {"counts compare unsigned", makeHit(UINT64_C(1) << 63, u"z.pdf", u"C:\\z.pdf"),
         makeHit(2, u"a.pdf", u"C:\\a.pdf")},
        {"letter case ignored in names", makeHit(1, u"a.pdf", u"C:\\x\\a.pdf"), makeHit(1, u"B.pdf", u"C:\\B.pdf")},
        {"names compared upper-cased", makeHit(1, u"ab.pdf", u"C:\\z\\ab.pdf"),
         makeHit(1, u"a_b.pdf", u"C:\\a\\a_b.pdf")},
        {"shorter name first", makeHit(1, u"a.pdf", u"C:\\z\\a.pdf"), makeHit(1, u"a.pdfx", u"C:\\a\\a.pdfx")},
        {"equal names: paths decide", makeHit(1, u"BERICHT.PDF", u"C:\\a\\BERICHT.PDF"),
         makeHit(1, u"Bericht.pdf", u"C:\\b\\Bericht.pdf")},
        {"paths keep their letter case", makeHit(1, u"x.pdf", u"C:\\B\\x.pdf"), makeHit(1, u"x.pdf", u"C:\\a\\x.pdf")},
        {"path is one string", makeHit(1, u"x.pdf", u"C:\\a-b\\x.pdf"), makeHit(1, u"x.pdf", u"C:\\a\\x.pdf")},
        {"shorter path first", makeHit(1, u"x.pdf", u"C:\\a\\x.pdf"), makeHit(1, u"x.pdf", u"C:\\a\\x.pdfz")},
        {"code units compare unsigned", makeHit(1, u"x.pdf", u"C:\\a\\x.pdf"),
         makeHit(1, u"x.pdf", u"C:\\\uFF41\\x.pdf")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(hitOrder(c.first, c.second)) << c.what;
        EXPECT_FALSE(hitOrder(c.second, c.first)) << c.what;
    }
    const SearchHit same = makeHit(1, u"x.pdf", u"C:\\x.pdf");
    EXPECT_FALSE(hitOrder(same, same));
}

TEST(SortHits, SortsByOrderAndLeavesTrivialListsAlone) {
    std::vector<SearchHit> empty;
    sortHits(empty);
    EXPECT_TRUE(empty.empty());

    std::vector<SearchHit> one{makeHit(2, u"a.pdf", u"/a.pdf")};
    sortHits(one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].path, u"/a.pdf");

    std::vector<SearchHit> hits{
        makeHit(1, u"b.pdf", u"/b.pdf"),      makeHit(7, u"c.pdf", u"/c.pdf"),
        makeHit(1, u"A.pdf", u"/y/A.pdf"),    makeHit(1, u"a.pdf", u"/x/a.pdf"),
        makeHit(1000, u"d.pdf", u"/d.pdf"),
    };
    sortHits(hits);
    std::vector<std::u16string> paths;
    for (const SearchHit& hit : hits) paths.push_back(hit.path);
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"/d.pdf", u"/c.pdf", u"/x/a.pdf", u"/y/A.pdf", u"/b.pdf"}));
    EXPECT_EQ(hits[0].hitsText, u"1000");
}

// Pieces of file names: ASCII in both cases and with the punctuation that
// sorts between the letter cases, Latin-1, Greek (final sigma included), CJK,
// letters whose upper case is ASCII elsewhere, and surrogate pairs.
const std::vector<std::u16string> kNamePieces = {
    u"a", u"A", u"b", u"B", u"z", u"Z", u"i", u"I", u"s", u"S", u"k", u"_", u"-", u".", u"0", u"9", u"~",
    u"\u00E4", u"\u00C4", u"\u00DF", u"\u00FF", u"\u00B5", u"\u00E9", u"\u00C9",
    u"\u03C3", u"\u03C2", u"\u03A3", u"\u03B1", u"\u0391",
    u"\u4E2D", u"\u6587", u"\u0131", u"\u017F", u"\u212A", u"\uFF41", u"\uFF21",
    u"\U0001F600", u"\U00010428", u"\U00010400",
};

std::u16string randomName(std::mt19937& random) {
    std::u16string name;
    const std::size_t pieces = random() % 7;
    for (std::size_t i = 0; i < pieces; ++i) name += kNamePieces[random() % kNamePieces.size()];
    return name;
}

// A relative of the name: same start in a different letter case, then cut,
// kept or continued, so that long equal prefixes and prefix names are common.
std::u16string relativeOf(const std::u16string& name, std::mt19937& random) {
    std::u16string relative;
    for (const char16_t unit : name) {
        const bool flip = random() % 2 == 0 && unit < 0x80;
        if (flip && unit >= u'a' && unit <= u'z') relative += static_cast<char16_t>(unit - 0x20);
        else if (flip && unit >= u'A' && unit <= u'Z') relative += static_cast<char16_t>(unit + 0x20);
        else relative += unit;
    }
    switch (random() % 3) {
    case 0:
        relative.resize(random() % (relative.size() + 1));
        break;
    case 1:
        break;
    default:
        relative += randomName(random);
    }
    return relative;
}

TEST(CompareFileNames, AgreesWithThePlatformComparisonOnRandomNames) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 200000; ++round) {
        const std::u16string a = randomName(random);
        const std::u16string b = random() % 4 == 0 ? randomName(random) : relativeOf(a, random);
        if (compareFileNames(a, b) != compareOrdinalIgnoreCase(a.c_str(), b.c_str())) {
            ADD_FAILURE() << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
            return;
        }
    }
}

TEST(CompareFileNames, PrefixAndLengthCases) {
    const struct {
        std::u16string a;
        std::u16string b;
    } cases[] = {
        {u"", u""},
        {u"", u"a"},
        {u"", u"\u00E4"},
        {u"abc", u"ABC"},
        {u"ab", u"ABC"},
        {u"ab", u"AB\u00E4"},
        {u"ab\u00E4", u"AB"},
        {u"ab\u00E4", u"AB\u00C4"},
        {u"ab\u00E4x", u"AB\u00C4"},
        {u"a_", u"AB"},
        {u"a\u00E4", u"A_"},
        {u"Bericht\u03C2.pdf", u"BERICHT\u03A3.PDF"},
        {u"x\u0131", u"XI"},
        {u"x\U0001F600", u"X\U0001F600a"},
        {u"x\U00010428", u"X\U00010400"},
        {std::u16string(u"a\0b", 3), u"A"},
        {std::u16string(u"a\0\u00E4", 3), std::u16string(u"A\0b", 3)},
        {std::u16string(u"\u00E4\0b", 3), u"\u00C4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
        EXPECT_TRUE(compareFileNames(c.a, c.b) == compareOrdinalIgnoreCase(c.a.c_str(), c.b.c_str()));
        EXPECT_TRUE(compareFileNames(c.b, c.a) == compareOrdinalIgnoreCase(c.b.c_str(), c.a.c_str()));
    }
}

// The order with the whole names handed to the platform comparison.
bool plainHitOrder(const SearchHit& a, const SearchHit& b) {
    if (a.hits != b.hits) return a.hits > b.hits;
    const std::partial_ordering names = compareOrdinalIgnoreCase(a.fileName.c_str(), b.fileName.c_str());
    if (names == 0) return a.path < b.path;
    return names < 0;
}

TEST(SortHits, SameOrderAsThePlainComparisonOnRandomNames) {
    std::mt19937 random(4711);
    for (int round = 0; round < 50; ++round) {
        std::vector<SearchHit> hits;
        std::u16string previous = u"start";
        for (int i = 0; i < 2000; ++i) {
            const std::u16string name = random() % 2 == 0 ? relativeOf(previous, random) : randomName(random);
            std::u16string path = decimalText(static_cast<std::uint64_t>(i));
            path += u'/';
            path += name;
            hits.push_back(makeHit(1 + random() % 3, name, path));
            previous = name;
        }
        std::vector<SearchHit> expected = hits;
        std::sort(expected.begin(), expected.end(), plainHitOrder);
        sortHits(hits);
        ASSERT_EQ(hits.size(), expected.size());
        for (std::size_t i = 0; i < hits.size(); ++i) {
            ASSERT_EQ(hits[i].path, expected[i].path) << "round " << round << ", position " << i;
        }
    }
}

}  // namespace
}  // namespace parvelo
