#include "search/text.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "search/text_platform.h"

namespace parvelo {
namespace {

// Below U+0100 the classes are fixed, whatever the platform says. A unit is
// kept, white space, or dropped (the soft hyphen, neither flag).
constexpr unsigned char kKeepFlag = 1;
constexpr unsigned char kSpaceFlag = 2;

constexpr std::array<unsigned char, 256> makeLatinFlags() {
    std::array<unsigned char, 256> flags{};
    flags.fill(kKeepFlag);
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u0085', u'\u00A0'}) flags[c] = kSpaceFlag;
    flags[0x00AD] = 0;
    return flags;
}

constexpr std::array<unsigned char, 256> kLatinFlags = makeLatinFlags();

unsigned unitFlags(char16_t c) {
    if (c < 0x100) return kLatinFlags[c];
    return isWhitespaceChar(c) ? kSpaceFlag : kKeepFlag;
}

// The same white-space set below U+0100 as comparisons, which vectorise.
std::uint16_t isLatinSpace(std::uint16_t c) {
    return static_cast<std::uint16_t>((static_cast<std::uint16_t>(c - 0x09) <= 0x0D - 0x09) | (c == 0x20) |
                                      (c == 0x85) | (c == 0xA0));
}

constexpr std::size_t kBlock = 16;

// Whether units[-1] to units[kBlock - 1] are all below U+0100 and none is a
// soft hyphen. In such a block white space becomes a blank that stays exactly
// when the unit before it is no white space.
bool isLatinBlock(const char16_t* units) {
    std::uint16_t other = 0;
    for (std::size_t j = 0; j <= kBlock; ++j) {
        const std::uint16_t c = units[static_cast<std::ptrdiff_t>(j) - 1];
        other |= static_cast<std::uint16_t>((c > 0xFF) | (c == 0xAD));
    }
    return other == 0;
}

// Writes every unit and advances only past those that stay, so that no branch
// depends on the text. afterWord: the output is not empty and does not end
// in a blank.
struct Compactor {
    char16_t* next;
    unsigned afterWord = 0;

    void append(char16_t c) {
        const unsigned flags = unitFlags(c);
        const unsigned keep = flags & kKeepFlag;
        const unsigned space = flags >> 1;
        const unsigned stays = keep | (space & afterWord);
        afterWord = keep | (afterWord & (space ^ 1u));
        *next = static_cast<char16_t>(c ^ ((c ^ u' ') & (0u - space)));
        next += stays;
    }

    void appendLatinBlock(const char16_t* units) {
        char16_t mapped[kBlock];
        std::uint16_t stays[kBlock];
        for (std::size_t j = 0; j < kBlock; ++j) {
            const std::uint16_t c = units[j];
            const std::uint16_t space = isLatinSpace(c);
            mapped[j] = space != 0 ? u' ' : static_cast<char16_t>(c);
            stays[j] = static_cast<std::uint16_t>((space & isLatinSpace(units[static_cast<std::ptrdiff_t>(j) - 1])) ^ 1);
        }
        for (std::size_t j = 0; j < kBlock; ++j) {
            *next = mapped[j];
            next += stays[j];
        }
        afterWord = isLatinSpace(units[kBlock - 1]) ^ 1u;
    }
};

}  // namespace

bool isWhitespaceChar(char16_t c) {
    if (c < 0x100) return kLatinFlags[c] == kSpaceFlag;
    if (c == u'\u2007' || c == u'\u202F') return true;
    if (c == u'\uFFFF') return false;
    return isPlatformSpace(c);
}

std::u16string normalizeWhitespace(std::u16string_view text) {
    // The output is never longer than the input, so this is its only allocation.
    std::u16string out(text.size(), u'\0');
    char16_t* const begin = out.data();
    Compactor compactor{begin};
    const char16_t* units = text.data();
    const char16_t* const end = units + text.size();
    // The first unit goes alone, so that a block can always look one unit back.
    if (units != end) compactor.append(*units++);
    while (static_cast<std::size_t>(end - units) >= kBlock) {
        if (isLatinBlock(units)) {
            compactor.appendLatinBlock(units);
            units += kBlock;
        } else {
            for (std::size_t j = 0; j < kBlock; ++j) compactor.append(*units++);
        }
    }
    while (units != end) compactor.append(*units++);
    char16_t* next = compactor.next;
    if (next != begin && next[-1] == u' ') --next;
    out.resize(static_cast<std::size_t>(next - begin));
    return out;
}

}  // namespace parvelo
