#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "search/records.h"

namespace parvelo {
namespace {

// Vectors of them relocate by moving.
static_assert(std::is_nothrow_move_constructible_v<SearchHit> && std::is_nothrow_move_assignable_v<SearchHit>);
static_assert(std::is_nothrow_move_constructible_v<SearchStatus> && std::is_nothrow_move_assignable_v<SearchStatus>);

TEST(DecimalText, PlainDigitsWithoutGroupingOrLeadingZeros) {
    const struct {
        std::uint64_t value;
        std::u16string text;
    } cases[] = {
        {0, u"0"},
        {1, u"1"},
        {9, u"9"},
        {10, u"10"},
        {1000, u"1000"},
        {1234567, u"1234567"},
        {UINT64_C(9223372036854775808), u"9223372036854775808"},
        {UINT64_MAX, u"18446744073709551615"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimalText(c.value), c.text) << c.value;
}

SearchStatus sampleStatus(std::u16string message) {
    SearchStatus status;
    status.counters = SearchCounters{1, 2, 3, 4, 5, 6, true, true};
    status.message = std::move(message);
    return status;
}

TEST(SearchStatus, FreshAndResetStatusesEqualDefault) {
    SearchStatus status = sampleStatus(std::u16string(kMessageUnexpectedError));
    resetStatus(status);
    EXPECT_EQ(status, SearchStatus{});
    EXPECT_EQ(status.counters, SearchCounters{});
    EXPECT_TRUE(status.message.empty());
    EXPECT_EQ(status.message.capacity(), std::u16string().capacity()) << "reset releases the message's storage";
}

TEST(SearchStatus, CopyTakesCountersAndMessageAndReusesStorage) {
    SearchStatus target = sampleStatus(std::u16string(200, u'x'));
    const char16_t* storage = target.message.data();
    const SearchStatus source = sampleStatus(std::u16string(kMessageFolderUnreadable));

    target.counters = SearchCounters{};
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.message.data(), storage) << "a large enough message buffer is reused";

    SearchStatus copy(source);
    EXPECT_EQ(copy, source);
}

TEST(SearchHit, MoveLeavesEmptyStrings) {
    SearchHit hit;
    hit.path = u"/tmp/some folder with a long name/Bericht mit langem Namen.pdf";
    hit.fileName = u"Bericht mit langem Namen.pdf";
    hit.folder = u"/tmp/some folder with a long name";
    hit.hitsText = u"1000";
    hit.hits = 1000;
    SearchHit moved(std::move(hit));
    EXPECT_EQ(moved.hitsText, u"1000");
    EXPECT_EQ(moved.hits, 1000u);
    EXPECT_TRUE(hit.path.empty());
    EXPECT_TRUE(hit.fileName.empty());
    EXPECT_TRUE(hit.folder.empty());
}

}  // namespace
}  // namespace parvelo
