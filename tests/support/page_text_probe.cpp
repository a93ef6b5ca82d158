#include "tests/support/page_text_probe.h"

#include <atomic>

#include "search/pdfium_api.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace parvelo::testsupport {
namespace {

// A window test may remove it while its worker still winds down.
std::atomic<void (*)()> pageTextProbe{nullptr};

using CountChars = int(PARVELO_PDFIUM_CALL*)(FPDF_TEXTPAGE);

CountChars realCountChars() {
#ifdef _WIN32
    // The import library's stub is never linked in, since this definition
    // comes first; the DLL is loaded for the library's other functions.
    static const auto real = reinterpret_cast<CountChars>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"pdfium.dll"), "FPDFText_CountChars")));
#else
    static const auto real = reinterpret_cast<CountChars>(dlsym(RTLD_NEXT, "FPDFText_CountChars"));
#endif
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
