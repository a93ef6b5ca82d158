// Unicode tables from ICU stand in for the system's text data: simple
// upper-case mappings per code unit and the space separators.
#include <unicode/uchar.h>

#include <array>
#include <memory>

#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

struct UnitTables {
    std::array<char16_t, 0x10000> upper;
    std::array<bool, 0x10000> space;
};

std::unique_ptr<const UnitTables> buildTables() {
    auto tables = std::make_unique<UnitTables>();
    for (UChar32 unit = 0; unit <= 0xFFFF; ++unit) {
        const UChar32 mapped = u_toupper(unit);
        // One unit in, one unit out: mappings to a surrogate or beyond the
        // BMP leave the unit as it is. So do letters that are not the lower
        // case of their upper case (dotless i, long s, final sigma, title
        // case), which the Windows invariant table leaves alone too.
        const bool keep = mapped > 0xFFFF || (mapped >= 0xD800 && mapped <= 0xDFFF) || u_tolower(mapped) != unit;
        tables->upper[static_cast<std::size_t>(unit)] = static_cast<char16_t>(keep ? unit : mapped);
        const auto type = static_cast<UCharCategory>(u_charType(unit));
        tables->space[static_cast<std::size_t>(unit)] =
            type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
    }
    return tables;
}

const UnitTables& unitTables() {
    static const std::unique_ptr<const UnitTables> tables = buildTables();
    return *tables;
}

}  // namespace

bool isPlatformSpace(char16_t unit) {
    return unitTables().space[unit];
}

std::u16string toUpperInvariant(const std::u16string& text) {
    std::u16string upper(text);
    if (upper.empty()) return upper;
    const auto& table = unitTables().upper;
    for (char16_t& unit : upper) unit = table[unit];
    return upper;
}

int compareOrdinalIgnoreCase(const std::u16string& a, const std::u16string& b) {
    const auto& table = unitTables().upper;
    const char16_t* left = a.c_str();
    const char16_t* right = b.c_str();
    for (;; ++left, ++right) {
        const char16_t x = table[*left];
        const char16_t y = table[*right];
        if (x != y) return x < y ? 1 : 3;
        if (x == u'\0') return 2;
    }
}

}  // namespace parvelo
