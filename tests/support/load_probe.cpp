#include "tests/support/load_probe.h"

#include <atomic>
#include <cstddef>

#include "search/pdfium_api.h"
#include "tests/support/real_pdfium.h"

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
    static const auto real = realPdfiumFunction<Create>("FPDFAvail_Create");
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
