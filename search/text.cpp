#include "search/text.h"

#include <array>

#include "search/text_platform.h"

namespace parvelo {
namespace {

constexpr unsigned char kKeep = 0;
constexpr unsigned char kSpace = 1;
constexpr unsigned char kDrop = 2;

// Below U+0100 the classes are fixed, whatever the platform says.
constexpr std::array<unsigned char, 256> makeLatinClasses() {
    std::array<unsigned char, 256> classes{};
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u0085', u'\u00A0'}) {
        classes[c] = kSpace;
    }
    classes[0x00AD] = kDrop;
    return classes;
}

constexpr std::array<unsigned char, 256> kLatinClasses = makeLatinClasses();

}  // namespace

bool isWhitespaceChar(char16_t c) {
    if (c < 0x100) return kLatinClasses[c] == kSpace;
    if (c == u'\u2007' || c == u'\u202F') return true;
    if (c == u'\uFFFF') return false;
    return isPlatformSpace(c);
}

std::u16string normalizeWhitespace(std::u16string_view text) {
    // The output is never longer than the input, so this is its only allocation.
    std::u16string out(text.size(), u'\0');
    char16_t* const begin = out.data();
    char16_t* next = begin;
    // A run of white space is written only when a kept unit follows it, so
    // leading and trailing runs vanish and a soft hyphen never splits a run.
    bool blankPending = false;
    for (const char16_t c : text) {
        const unsigned char unitClass =
            c < 0x100 ? kLatinClasses[c] : (isWhitespaceChar(c) ? kSpace : kKeep);
        if (unitClass == kKeep) {
            if (blankPending) {
                *next++ = u' ';
                blankPending = false;
            }
            *next++ = c;
        } else if (unitClass == kSpace) {
            blankPending = next != begin;
        }
    }
    out.resize(static_cast<std::size_t>(next - begin));
    return out;
}

}  // namespace parvelo
