#include "search/pdf_text.h"

#include <limits>
#include <memory>
#include <type_traits>

#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

struct DocumentCloser {
    void operator()(FPDF_DOCUMENT document) const { FPDF_CloseDocument(document); }
};
struct PageCloser {
    void operator()(FPDF_PAGE page) const { FPDF_ClosePage(page); }
};
struct TextPageCloser {
    void operator()(FPDF_TEXTPAGE textPage) const { FPDFText_ClosePage(textPage); }
};
using DocumentScope = std::unique_ptr<std::remove_pointer_t<FPDF_DOCUMENT>, DocumentCloser>;
using PageScope = std::unique_ptr<std::remove_pointer_t<FPDF_PAGE>, PageCloser>;
using TextPageScope = std::unique_ptr<std::remove_pointer_t<FPDF_TEXTPAGE>, TextPageCloser>;

constexpr std::int64_t kLargestFileSize = 0xFFFFFFFF;

// Counts one page into result; false when the page or its text cannot be had.
// The page's strings go before its text page, and that before the page.
bool searchPage(FPDF_DOCUMENT document, int index, const SearchTerm& term, FileSearchResult& result) {
    const PageScope page(FPDF_LoadPage(document, index));
    if (!page) return false;
    const TextPageScope textPage(FPDFText_LoadPage(page.get()));
    if (!textPage) return false;
    const int charCount = FPDFText_CountChars(textPage.get());
    if (charCount < 0) return false;
    if (charCount == 0) return true;
    const std::u16string text = normalizeWhitespace(extractPageText(textPage.get(), charCount));
    if (!text.empty()) {
        result.hits += countHits(term, toUpperInvariant(text));
        result.hasText = true;
    }
    return true;
}

}  // namespace

PdfLibraryScope::PdfLibraryScope() { FPDF_InitLibrary(); }

PdfLibraryScope::~PdfLibraryScope() { FPDF_DestroyLibrary(); }

FileSearchResult searchPdfFile(const FileLocation& location, const SearchTerm& term, std::stop_token stop) {
    FileSearchResult result;
    const ScopedFile file = openFileForReading(location);
    if (!file.isOpen()) {
        result.unreadable = true;
        return result;
    }
    const std::optional<std::int64_t> size = getFileSize(file.get());
    if (!size || *size <= 0 || *size > kLargestFileSize) {
        result.unreadable = true;
        return result;
    }

    // PDFium copies the record; only the handle must outlive the document.
    FPDF_FILEACCESS access{};
    access.m_FileLen = static_cast<unsigned long>(*size);
    access.m_GetBlock = readFileBlock;
    access.m_Param = file.get();
    const DocumentScope document(FPDF_LoadCustomDocument(&access, nullptr));
    if (!document) {
        result.unreadable = true;
        return result;
    }

    // A failed page leaves the file unreadable but the other pages are still read.
    const int pageCount = FPDF_GetPageCount(document.get());
    for (int index = 0; index < pageCount; ++index) {
        if (stop.stop_requested()) break;
        if (!searchPage(document.get(), index, term, result)) result.unreadable = true;
    }
    return result;
}

void appendUnicodeValue(std::u16string& text, std::uint32_t value) {
    if (value >= 1 && value <= 0xFFFF) {
        text += static_cast<char16_t>(value);
    } else if (value >= 0x10000 && value <= 0x10FFFF) {
        text += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
        text += u' ';
    }
}

std::u16string extractPageText(FPDF_TEXTPAGE textPage, int charCount) {
    std::u16string text;
    text.reserve(static_cast<std::size_t>(charCount));
    for (int index = 0; index < charCount; ++index) {
        appendUnicodeValue(text, FPDFText_GetUnicode(textPage, index));
    }
    return text;
}

int readFileBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    // A block is read in one call; a request too large for that cannot be served.
    if constexpr (sizeof(unsigned long) > sizeof(std::uint32_t)) {
        if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    if (!seekFile(param, static_cast<std::uint64_t>(position))) return 0;
    const std::optional<std::uint32_t> delivered = readFile(param, buffer, static_cast<std::uint32_t>(size));
    return delivered && *delivered == size ? 1 : 0;
}

}  // namespace parvelo
