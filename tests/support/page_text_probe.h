// A test's hook into the engine's page loop without a hook in the engine:
// page_text_probe.cpp defines PDFium's FPDFText_CountChars, forwarding to
// the real one, and so stands in for it in every test program linked with it.
#pragma once

namespace parvelo::testsupport {

// Called on the searching thread for each page with characters, right before
// its text is built; it may throw to fail that step. Any thread may set it at
// any time; nullptr removes it.
void setPageTextProbe(void (*probe)());

}  // namespace parvelo::testsupport
