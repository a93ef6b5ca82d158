#include "bench/raw_pdfium_loop.h"

#include <algorithm>
#include <optional>

#include "search/file_io.h"
#include "search/pdf_text.h"
#include "search/pdfium_api.h"

namespace parvelo::bench {

void readWithRawPdfium(const std::u16string& path, RawPdfiumTotals& totals) {
    const ScopedFile file = openFileForReading(path);
    if (!file.isOpen()) {
        ++totals.failed;
        return;
    }
    const std::optional<std::int64_t> size = getFileSize(file.get());
    if (!size || *size <= 0 || *size > 0xFFFFFFFF) {
        ++totals.failed;
        return;
    }
    BlockReader reader;
    reader.file = file.get();
    reader.fileSize = static_cast<std::uint64_t>(*size);
    FPDF_FILEACCESS access{};
    access.m_FileLen = static_cast<unsigned long>(*size);
    access.m_GetBlock = readFileBlock;
    access.m_Param = &reader;
    FPDF_DOCUMENT document = FPDF_LoadCustomDocument(&access, nullptr);
    if (!document) {
        ++totals.failed;
        return;
    }
    const int pageCount = FPDF_GetPageCount(document);
    for (int index = 0; index < pageCount; ++index) {
        FPDF_PAGE page = FPDF_LoadPage(document, index);
        if (!page) continue;
        if (FPDF_TEXTPAGE textPage = FPDFText_LoadPage(page)) {
            const int count = FPDFText_CountChars(textPage);
            for (int i = 0; i < count; ++i) totals.checksum += FPDFText_GetUnicode(textPage, i);
            totals.characters += static_cast<std::uint64_t>(std::max(count, 0));
            FPDFText_ClosePage(textPage);
        }
        FPDF_ClosePage(page);
        ++totals.pages;
    }
    FPDF_CloseDocument(document);
}

}  // namespace parvelo::bench
