#include "search/pdf_text.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>

#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

struct AvailCloser {
    void operator()(FPDF_AVAIL avail) const { FPDFAvail_Destroy(avail); }
};
struct DocumentCloser {
    void operator()(FPDF_DOCUMENT document) const { FPDF_CloseDocument(document); }
};
struct PageCloser {
    void operator()(FPDF_PAGE page) const { FPDF_ClosePage(page); }
};
struct TextPageCloser {
    void operator()(FPDF_TEXTPAGE textPage) const { FPDFText_ClosePage(textPage); }
};
using AvailScope = std::unique_ptr<std::remove_pointer_t<FPDF_AVAIL>, AvailCloser>;
using DocumentScope = std::unique_ptr<std::remove_pointer_t<FPDF_DOCUMENT>, DocumentCloser>;
using PageScope = std::unique_ptr<std::remove_pointer_t<FPDF_PAGE>, PageCloser>;
using TextPageScope = std::unique_ptr<std::remove_pointer_t<FPDF_TEXTPAGE>, TextPageCloser>;

constexpr std::int64_t kLargestFileSize = 0xFFFFFFFF;

// What PDFium reads one document through: the open file, and which of its
// bytes may be read. PDFium keeps pointers to both records, so the source
// stays where it is and outlives the document.
class DocumentSource {
public:
    DocumentSource(FileHandle file, std::uint32_t size, std::stop_token stop)
        : availability_(std::move(stop)) {
        access_.m_FileLen = size;
        access_.m_GetBlock = readFileBlock;
        access_.m_Param = file;
    }
    DocumentSource(const DocumentSource&) = delete;
    DocumentSource& operator=(const DocumentSource&) = delete;

    FPDF_FILEACCESS* access() { return &access_; }
    FX_FILEAVAIL* availability() { return &availability_; }

private:
    struct Availability : FX_FILEAVAIL {
        explicit Availability(std::stop_token stop) : FX_FILEAVAIL{1, isDataAvailable}, load(std::move(stop)) {}
        static int isDataAvailable(FX_FILEAVAIL* self, std::size_t offset, std::size_t size) {
            return static_cast<Availability*>(self)->load.isAvailable(offset, size) ? 1 : 0;
        }
        LoadAvailability load;
    };

    FPDF_FILEACCESS access_{};
    Availability availability_;
};

// Loads through the availability record, so that a stop ends the load.
// PDFium's stepwise load of a linearized file leaves every page but the
// first to page availability checks, so such a file is loaded whole.
FPDF_DOCUMENT loadDocument(FPDF_AVAIL avail, DocumentSource& source) {
    if (FPDFAvail_IsLinearized(avail) == PDF_LINEARIZED) return FPDF_LoadCustomDocument(source.access(), nullptr);
    return FPDFAvail_GetDocument(avail, nullptr);
}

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

    // The document reads through the source and the availability record,
    // so both are made before it and outlive it.
    DocumentSource source(file.get(), static_cast<std::uint32_t>(*size), stop);
    const AvailScope avail(FPDFAvail_Create(source.availability(), source.access()));
    if (!avail) {
        result.unreadable = true;
        return result;
    }
    const DocumentScope document(loadDocument(avail.get(), source));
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

bool LoadAvailability::isAvailable(std::uint64_t offset, std::uint64_t size) {
    const std::uint64_t end = size > std::numeric_limits<std::uint64_t>::max() - offset
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : offset + size;
    if (!stop_.stop_requested()) {
        if (offset <= runEnd_ && end >= runBegin_) {
            runBegin_ = std::min(runBegin_, offset);
            runEnd_ = std::max(runEnd_, end);
        } else {
            runBegin_ = offset;
            runEnd_ = end;
        }
        return true;
    }
    if (readsLeftAfterStop_ == 0 || offset < runBegin_ || end > runEnd_) return false;
    --readsLeftAfterStop_;
    return true;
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
