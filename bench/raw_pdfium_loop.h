// The bare PDFium work of one file, the yardstick the PDF benches hold the
// engine against: load every page and text page through the engine's own
// block reader and fetch every character, without walking, normalising or
// counting hits.
#pragma once

#include <cstdint>
#include <string>

namespace parvelo::bench {

struct RawPdfiumTotals {
    std::uint64_t pages = 0;       // pages loaded
    std::uint64_t characters = 0;  // characters of the pages with text
    std::uint64_t checksum = 0;    // sum of the characters' values, so no fetch is left out
    std::uint64_t failed = 0;      // files not opened, of no usable size or not loaded
};

// Adds one file to totals. PDFium must be initialised on this thread.
void readWithRawPdfium(const std::u16string& path, RawPdfiumTotals& totals);

}  // namespace parvelo::bench
