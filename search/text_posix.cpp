// Unicode tables from ICU stand in for the system's text data: simple
// upper-case mappings per code unit and the space separators.
#include <unicode/uchar.h>

#include <array>
#include <memory>

#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

constexpr UChar32 kFinalSigma = 0x03C2;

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
        // case of their upper case (micro sign, dotless i, long s, title case,
        // Greek symbol forms): Windows' default casing table leaves out such
        // one-way mappings, all but final sigma, which it maps to capital sigma.
        const bool oneWay = u_tolower(mapped) != unit && unit != kFinalSigma;
        const bool keep = mapped > 0xFFFF || (mapped >= 0xD800 && mapped <= 0xDFFF) || oneWay;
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

std::partial_ordering compareOrdinalIgnoreCase(const char16_t* a, const char16_t* b) {
    const auto& table = unitTables().upper;
    for (;; ++a, ++b) {
        const char16_t x = table[*a];
        const char16_t y = table[*b];
        if (x != y || x == u'\0') return x <=> y;
    }
}

}  // namespace parvelo
