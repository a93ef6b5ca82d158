#include "search/records.h"

namespace parvelo {

void resetStatus(SearchStatus& status) noexcept {
    status.counters = SearchCounters{};
    std::u16string().swap(status.message);
}

std::u16string decimalText(std::uint64_t value) {
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::u16string text;
    text.reserve(static_cast<std::size_t>(count));
    while (count > 0) text.push_back(digits[--count]);
    return text;
}

}  // namespace parvelo
