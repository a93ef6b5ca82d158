// Proves the build links the pinned PDFium and that it reads a PDF we make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/pdfium_api.h"
#include "tests/support/pdf_writer.h"

namespace {

struct Memory {
    std::string bytes;
};

int readFromMemory(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    const auto* memory = static_cast<Memory*>(param);
    if (position > memory->bytes.size() || size > memory->bytes.size() - position) return 0;
    std::memcpy(buffer, memory->bytes.data() + position, size);
    return 1;
}

TEST(PdfiumSmoke, LoadsOnePageAndCountsItsCharacters) {
    Memory memory{parvelo::testsupport::makePdf({{"Hello PDFium"}})};
    FPDF_InitLibrary();
    FPDF_FILEACCESS access{};
    access.m_FileLen = static_cast<unsigned long>(memory.bytes.size());
    access.m_GetBlock = readFromMemory;
    access.m_Param = &memory;
    FPDF_DOCUMENT document = FPDF_LoadCustomDocument(&access, nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(FPDF_GetPageCount(document), 1);
    FPDF_PAGE page = FPDF_LoadPage(document, 0);
    ASSERT_NE(page, nullptr);
    FPDF_TEXTPAGE text = FPDFText_LoadPage(page);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(FPDFText_CountChars(text), 12);
    EXPECT_EQ(FPDFText_GetUnicode(text, 0), unsigned{'H'});
    FPDFText_ClosePage(text);
    FPDF_ClosePage(page);
    FPDF_CloseDocument(document);
    FPDF_DestroyLibrary();
}

}  // namespace
