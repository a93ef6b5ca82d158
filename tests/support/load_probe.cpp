#include "tests/support/load_probe.h"

#include <atomic>
#include <cstddef>

#include "search/pdfium_api.h"
#include "tests/support/real_pdfium.h"

namespace parvelo::testsupport {
namespace {

std::atomic<void (*)(int)> availabilityProbe{nullptr};
std::atomic<void (*)(int)> readProbe{nullptr};

// The engine's records, and how many queries and reads they have had. PDFium
// keeps pointers to both records; a thread loads one document at a time, so
// one wrapper a thread is enough.
struct WrappedAvailability : FX_FILEAVAIL {
    FX_FILEAVAIL* engine = nullptr;
    int queries = 0;
};
struct WrappedAccess : FPDF_FILEACCESS {
    FPDF_FILEACCESS* engine = nullptr;
    int reads = 0;
};
thread_local WrappedAvailability wrappedAvailability;
thread_local WrappedAccess wrappedAccess;

int isDataAvailable(FX_FILEAVAIL* self, std::size_t offset, std::size_t size) {
    WrappedAvailability& record = *static_cast<WrappedAvailability*>(self);
    ++record.queries;
    if (const auto probe = availabilityProbe.load()) probe(record.queries);
    return record.engine->IsDataAvail(record.engine, offset, size);
}

int getBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    WrappedAccess& record = *static_cast<WrappedAccess*>(param);
    ++record.reads;
    if (const auto probe = readProbe.load()) probe(record.reads);
    return record.engine->m_GetBlock(record.engine->m_Param, position, buffer, size);
}

using Create = FPDF_AVAIL(PARVELO_PDFIUM_CALL*)(FX_FILEAVAIL*, FPDF_FILEACCESS*);

Create realCreate() {
    static const auto real = realPdfiumFunction<Create>("FPDFAvail_Create");
    return real;
}

}  // namespace

void setAvailabilityProbe(void (*probe)(int query)) { availabilityProbe.store(probe); }

void setReadProbe(void (*probe)(int read)) { readProbe.store(probe); }

}  // namespace parvelo::testsupport

extern "C" FPDF_AVAIL PARVELO_PDFIUM_CALL FPDFAvail_Create(FX_FILEAVAIL* fileAvail, FPDF_FILEACCESS* fileAccess) {
    using namespace parvelo::testsupport;
    wrappedAvailability.version = 1;
    wrappedAvailability.IsDataAvail = isDataAvailable;
    wrappedAvailability.engine = fileAvail;
    wrappedAvailability.queries = 0;
    wrappedAccess.m_FileLen = fileAccess->m_FileLen;
    wrappedAccess.m_GetBlock = getBlock;
    wrappedAccess.m_Param = &wrappedAccess;
    wrappedAccess.engine = fileAccess;
    wrappedAccess.reads = 0;
    return realCreate()(&wrappedAvailability, &wrappedAccess);
}
