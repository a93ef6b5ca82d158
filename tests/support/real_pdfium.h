// The real PDFium function behind a test's stand-in of the same name. The
// stand-in is linked before PDFium (before the import library's stub on
// Windows, where the DLL is loaded for the library's other functions), so
// the real one is looked up by name.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace parvelo::testsupport {

template <typename Function>
Function realPdfiumFunction(const char* name) {
#ifdef _WIN32
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"pdfium.dll"), name)));
#else
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
#endif
}

}  // namespace parvelo::testsupport
