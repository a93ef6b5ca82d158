#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "search/hit_order.h"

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

}  // namespace
}  // namespace parvelo
