#include "search/pdf_text.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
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
// bytes PDFium may read. New ranges are granted until a stop is requested or
// a read of the file fails; from then on PDFium gets only what it was
// granted, so a load ends at its next step into unread bytes. PDFium keeps
// pointers to these records, so the source stays where it is and outlives
// every document loaded through it.
class DocumentSource {
public:
    DocumentSource(FileHandle file, std::uint32_t fileSize, std::stop_token stop) : stop_(std::move(stop)) {
        reader_.file = file;
        reader_.fileSize = fileSize;
        access_.m_FileLen = fileSize;
        access_.m_GetBlock = readFileBlock;
        access_.m_Param = &reader_;
    }
    DocumentSource(const DocumentSource&) = delete;
    DocumentSource& operator=(const DocumentSource&) = delete;

    FPDF_FILEACCESS* access() { return &access_; }
    FX_FILEAVAIL* availability() { return &availability_; }
    bool readFailed() const { return reader_.failed; }
    std::uint32_t fileSize() const { return static_cast<std::uint32_t>(reader_.fileSize); }

    // The file as PDFium sees it: its own bytes and then blanks up to length.
    void presentAs(std::uint32_t length) { access_.m_FileLen = length; }

private:
    struct Availability : FX_FILEAVAIL {
        explicit Availability(DocumentSource& source) : FX_FILEAVAIL{1, isDataAvailable}, source(source) {}
        static int isDataAvailable(FX_FILEAVAIL* self, std::size_t offset, std::size_t size) {
            DocumentSource& source = static_cast<Availability*>(self)->source;
            const bool welcome = !source.stop_.stop_requested() && !source.reader_.failed;
            return source.granted_.grant(offset, size, welcome) ? 1 : 0;
        }
        DocumentSource& source;
    };

    std::stop_token stop_;
    BlockReader reader_;
    GrantedRanges granted_;
    FPDF_FILEACCESS access_{};
    Availability availability_{*this};
};

// An availability record over which PDFium loads the file as an ordinary
// PDF, so that a stop or a failed read ends every load. Through such a record
// PDFium would load a linearized file in pieces, leaving every page but the
// first to page-availability calls and giving up on a damaged main table
// that an ordinary load repairs. A file whose length differs from the one its
// linearization dictionary states is an ordinary PDF (ISO 32000-1, F.3.3), so
// such a file is presented a blank or two longer; PDFium takes no file of
// 2 GiB or more for linearized, so the blanks always fit.
AvailScope ordinaryAvailability(DocumentSource& source) {
    AvailScope avail;
    const std::uint64_t fileSize = source.fileSize();
    for (std::uint64_t length = fileSize; length <= fileSize + 2 && length <= kLargestFileSize; ++length) {
        avail.reset();
        source.presentAs(static_cast<std::uint32_t>(length));
        avail.reset(FPDFAvail_Create(source.availability(), source.access()));
        if (!avail || FPDFAvail_IsLinearized(avail.get()) != PDF_LINEARIZED) break;
    }
    return avail;
}

// A document and the availability record it was loaded through. The
// document reads through the record until it is closed, so it is closed
// first (members go in reverse order).
struct LoadedDocument {
    AvailScope avail;
    DocumentScope document;
};

LoadedDocument loadDocument(DocumentSource& source) {
    LoadedDocument loaded;
    loaded.avail = ordinaryAvailability(source);
    if (loaded.avail) loaded.document.reset(FPDFAvail_GetDocument(loaded.avail.get(), nullptr));
    return loaded;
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

    // The document reads through the source, so the source is made before it
    // and outlives it.
    DocumentSource source(file.get(), static_cast<std::uint32_t>(*size), stop);
    const LoadedDocument loaded = loadDocument(source);
    if (!loaded.document) {
        result.unreadable = true;
        return result;
    }

    // A failed page leaves the file unreadable but the other pages are still
    // read; a file that could not be read whole, in its load or on a page, is
    // unreadable and not read on.
    const int pageCount = FPDF_GetPageCount(loaded.document.get());
    for (int index = 0; index < pageCount; ++index) {
        if (stop.stop_requested() || source.readFailed()) break;
        if (!searchPage(loaded.document.get(), index, term, result)) result.unreadable = true;
    }
    if (source.readFailed()) result.unreadable = true;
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

bool GrantedRanges::grant(std::uint64_t offset, std::uint64_t size, bool welcomeNewRanges) {
    if (size == 0) return true;
    const std::uint64_t end = size > std::numeric_limits<std::uint64_t>::max() - offset
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : offset + size;
    // The first range that begins after offset; the one before it may hold the whole range.
    const auto next = ranges_.upper_bound(offset);
    if (next != ranges_.begin() && end <= std::prev(next)->second) return true;
    if (!welcomeNewRanges) return false;

    // One range for it and every range it overlaps or touches.
    auto first = next;
    if (first != ranges_.begin() && std::prev(first)->second >= offset) --first;
    auto past = next;
    while (past != ranges_.end() && past->first <= end) ++past;
    std::uint64_t begin = offset;
    std::uint64_t last = end;
    if (first != past) {
        begin = std::min(begin, first->first);
        last = std::max(last, std::prev(past)->second);
    }
    ranges_.erase(first, past);
    ranges_.emplace(begin, last);
    return true;
}

int readFileBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
    BlockReader& reader = *static_cast<BlockReader*>(param);
    // Never larger than m_FileLen, which the size rule keeps below 2^32.
    if constexpr (sizeof(unsigned long) > sizeof(std::uint32_t)) {
        if (size > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    const std::uint64_t start = position;
    const std::uint32_t inFile =
        start < reader.fileSize ? static_cast<std::uint32_t>(std::min<std::uint64_t>(size, reader.fileSize - start)) : 0;
    std::uint32_t delivered = 0;
    if (inFile > 0 && seekFile(reader.file, start)) {
        delivered = readFile(reader.file, buffer, inFile).value_or(0);
    }
    if (delivered < inFile) {
        reader.failed = true;
        std::fill(buffer + delivered, buffer + inFile, 0);
    }
    std::fill(buffer + inFile, buffer + size, '\n');
    return 1;
}

}  // namespace parvelo
