// The few PDFium functions Parvelo calls, declared against the library's
// stable C interface. Only these are bound; nothing else of PDFium is used.
// The Windows import library exports exactly the functions declared here:
// cmake/PdfiumDef.cmake reads them, one declaration per line.
#pragma once

#include <cstddef>

#ifdef _WIN32
#define PARVELO_PDFIUM_CALL __stdcall
#else
#define PARVELO_PDFIUM_CALL
#endif

extern "C" {

typedef struct fpdf_document_t__* FPDF_DOCUMENT;
typedef struct fpdf_page_t__* FPDF_PAGE;
typedef struct fpdf_textpage_t__* FPDF_TEXTPAGE;
typedef struct fpdf_avail_t__* FPDF_AVAIL;

// Block reader handed to FPDF_LoadCustomDocument and FPDFAvail_Create (which
// keeps a pointer to it). unsigned long is 32 bits on Windows and 64 bits on
// Linux; the size rule keeps every value below 2^32.
struct FPDF_FILEACCESS {
    unsigned long m_FileLen;
    int (*m_GetBlock)(void* param, unsigned long position, unsigned char* buffer, unsigned long size);
    void* m_Param;
};

// Availability of a document's bytes, asked before each read of a load
// through FPDFAvail_GetDocument; version is 1.
struct FX_FILEAVAIL {
    int version;
    int (*IsDataAvail)(FX_FILEAVAIL* self, std::size_t offset, std::size_t size);
};

// FPDFAvail_IsLinearized's answer for a linearized file.
constexpr int PDF_LINEARIZED = 1;

void PARVELO_PDFIUM_CALL FPDF_InitLibrary();
void PARVELO_PDFIUM_CALL FPDF_DestroyLibrary();
FPDF_DOCUMENT PARVELO_PDFIUM_CALL FPDF_LoadCustomDocument(FPDF_FILEACCESS* fileAccess, const char* password);
FPDF_AVAIL PARVELO_PDFIUM_CALL FPDFAvail_Create(FX_FILEAVAIL* fileAvail, FPDF_FILEACCESS* fileAccess);
void PARVELO_PDFIUM_CALL FPDFAvail_Destroy(FPDF_AVAIL avail);
int PARVELO_PDFIUM_CALL FPDFAvail_IsLinearized(FPDF_AVAIL avail);
FPDF_DOCUMENT PARVELO_PDFIUM_CALL FPDFAvail_GetDocument(FPDF_AVAIL avail, const char* password);
int PARVELO_PDFIUM_CALL FPDF_GetPageCount(FPDF_DOCUMENT document);
FPDF_PAGE PARVELO_PDFIUM_CALL FPDF_LoadPage(FPDF_DOCUMENT document, int pageIndex);
void PARVELO_PDFIUM_CALL FPDF_ClosePage(FPDF_PAGE page);
void PARVELO_PDFIUM_CALL FPDF_CloseDocument(FPDF_DOCUMENT document);
FPDF_TEXTPAGE PARVELO_PDFIUM_CALL FPDFText_LoadPage(FPDF_PAGE page);
void PARVELO_PDFIUM_CALL FPDFText_ClosePage(FPDF_TEXTPAGE textPage);
int PARVELO_PDFIUM_CALL FPDFText_CountChars(FPDF_TEXTPAGE textPage);
unsigned int PARVELO_PDFIUM_CALL FPDFText_GetUnicode(FPDF_TEXTPAGE textPage, int index);

}  // extern "C"
