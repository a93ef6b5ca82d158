#include "tests/support/load_probe.h"

#include <atomic>
#include <cstddef>

#include "search/pdfium_api.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace parvelo::testsupport {
namespace {

std::atomic<void (*)(int)> availabilityProbe{nullptr};

// The engine's record, and how many queries it has had. A thread loads one
// document at a time, so one wrapper a thread is enough.
struct WrappedAvailability : FX_FILEAVAIL {
    FX_FILEAVAIL* engine = nullptr;
    int queries = 0;
};
thread_local WrappedAvailability wrapped;

int isDataAvailable(FX_FILEAVAIL* self, std::size_t offset, std::size_t size) {
    WrappedAvailability& record = *static_cast<WrappedAvailability*>(self);
    ++record.queries;
    if (const auto probe = availabilityProbe.load()) probe(record.queries);
    return record.engine->IsDataAvail(record.engine, offset, size);
}

using Create = FPDF_AVAIL(PARVELO_PDFIUM_CALL*)(FX_FILEAVAIL*, FPDF_FILEACCESS*);

Create realCreate() {
#ifdef _WIN32
    // As with the page text probe: this definition comes before the import
    // library's stub, and the DLL is loaded for the library's other functions.
    static const auto real = reinterpret_cast<Create>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"pdfium.dll"), "FPDFAvail_Create")));
#else
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "FPDFAvail_Create"));
#endif
    return real;
}

}  // namespace

void setAvailabilityProbe(void (*probe)(int query)) { availabilityProbe.store(probe); }

}  // namespace parvelo::testsupport

extern "C" FPDF_AVAIL PARVELO_PDFIUM_CALL FPDFAvail_Create(FX_FILEAVAIL* fileAvail, FPDF_FILEACCESS* fileAccess) {
    using parvelo::testsupport::wrapped;
    wrapped.version = 1;
    wrapped.IsDataAvail = parvelo::testsupport::isDataAvailable;
    wrapped.engine = fileAvail;
    wrapped.queries = 0;
    return parvelo::testsupport::realCreate()(&wrapped, fileAccess);
}
