// A test's hook into PDFium's document loads without a hook in the engine:
// load_probe.cpp defines PDFium's FPDFAvail_Create, forwarding to the real
// one with the engine's availability record and block reader wrapped, and so
// stands in for it in every test program linked with it.
#pragma once

namespace parvelo::testsupport {

// Called on the loading thread right before each availability query PDFium
// makes of the engine, with the query's number within its document (from 1).
// Any thread may set it while no document is open; nullptr removes it.
void setAvailabilityProbe(void (*probe)(int query));

// The same for each block PDFium reads through the engine's reader, with the
// read's number within its document (from 1).
void setReadProbe(void (*probe)(int read));

}  // namespace parvelo::testsupport
