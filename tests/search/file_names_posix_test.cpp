#include "search/file_names_posix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace parvelo {
namespace {

std::u16string units(std::initializer_list<char16_t> list) { return std::u16string(list); }

TEST(FileNames, DecodesUtf8AndCarriesOtherBytesAsLoneSurrogates) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ASCII", "a.pdf", u"a.pdf"},
        {"two-byte", "\xC3\x84rger", u"\u00C4rger"},
        {"three-byte", "\xE6\x97\xA5", u"\u65E5"},
        {"four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"Latin-1 byte", "caf\xE9", units({u'c', u'a', u'f', 0xDCE9})},
        {"lone continuation", "\x80", units({0xDC80})},
        {"overlong slash", "\xC0\xAF", units({0xDCC0, 0xDCAF})},
        {"encoded surrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"cut short", "a\xE6\x97", units({u'a', 0xDCE6, 0xDC97})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeFileName(c.bytes.c_str()), c.text);
        // Whatever a listing gives opens again as the same bytes.
        EXPECT_EQ(encodeFileName(c.text), c.bytes);
    }
}

TEST(FileNames, TextThatNamesNoFileHasNoBytes) {
    const struct {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"U+0000", std::u16string(u"a\0b", 3)},
        {"lone high surrogate", units({u'a', 0xD800})},
        {"high surrogate before a letter", units({0xD83D, u'a'})},
        {"lone low surrogate outside U+DC80..U+DCFF", units({0xDC7F})},
        {"lone low surrogate above", units({0xDD00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeFileName(c.text), std::nullopt);
    }
}

}  // namespace
}  // namespace parvelo
