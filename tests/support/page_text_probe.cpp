#include "tests/support/page_text_probe.h"

#include <atomic>

#include "search/pdfium_api.h"
#include "tests/support/real_pdfium.h"

namespace parvelo::testsupport {
namespace {

// A window test may remove it while its worker still winds down.
std::atomic<void (*)()> pageTextProbe{nullptr};

using CountChars = int(PARVELO_PDFIUM_CALL*)(FPDF_TEXTPAGE);

CountChars realCountChars() {
    static const auto real = realPdfiumFunction<CountChars>("FPDFText_CountChars");
    return real;
}

}  // namespace

void setPageTextProbe(void (*probe)()) { pageTextProbe.store(probe); }

}  // namespace parvelo::testsupport

// The engine counts a page's characters right before it builds the page's text.
extern "C" int PARVELO_PDFIUM_CALL FPDFText_CountChars(FPDF_TEXTPAGE textPage) {
    const int count = parvelo::testsupport::realCountChars()(textPage);
    if (count > 0) {
        if (const auto probe = parvelo::testsupport::pageTextProbe.load()) probe();
    }
    return count;
}
