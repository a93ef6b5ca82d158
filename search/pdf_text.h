// Reading the page text of one PDF file through PDFium. Worker thread only.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>

#include "search/file_io.h"
#include "search/pdfium_api.h"
#include "search/search_term.h"

namespace parvelo {

// FPDF_InitLibrary on construction, FPDF_DestroyLibrary on destruction.
class PdfLibraryScope {
public:
    PdfLibraryScope();
    ~PdfLibraryScope();
    PdfLibraryScope(const PdfLibraryScope&) = delete;
    PdfLibraryScope& operator=(const PdfLibraryScope&) = delete;
};

struct FileSearchResult {
    bool unreadable = false;
    bool hasText = false;
    std::uint64_t hits = 0;
};

// Opens, loads and counts one file (given by path, or by its listed folder
// and name); every failure becomes unreadable. Only allocation or length
// errors while a page's text is handled escape, after everything of the file
// has been closed.
FileSearchResult searchPdfFile(const FileLocation& location, const SearchTerm& term, std::stop_token stop);

// The raw UTF-16 text of an open text page with charCount > 0 characters.
std::u16string extractPageText(FPDF_TEXTPAGE textPage, int charCount);

// Which bytes of a file PDFium may read while it loads and reads a document:
// all of them until a stop is requested, so that nothing changes for a search
// that goes on; after that none, so that even a load that would read
// gigabytes ends at its next read. PDFium checks a stream's range and then
// reads it, and ends the process if that read fails; so after the stop the
// run of ranges granted last (the check and the reads that followed it)
// stays readable, for a few more reads.
class LoadAvailability {
public:
    static constexpr int kReadsAfterStop = 64;

    explicit LoadAvailability(std::stop_token stop) : stop_(std::move(stop)) {}
    bool isAvailable(std::uint64_t offset, std::uint64_t size);

private:
    std::stop_token stop_;
    // The last run of granted ranges that overlap or touch one another.
    std::uint64_t runBegin_ = 0;
    std::uint64_t runEnd_ = 0;
    int readsLeftAfterStop_ = kReadsAfterStop;
};

// PDFium's block reader over an open file handle: 1 on a full read, else 0.
int readFileBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size);

// Appends one character value as PDFium reports it: a BMP value as one unit
// (lone surrogates included), a supplementary value as a surrogate pair, and
// 0 or anything above U+10FFFF as one blank.
void appendUnicodeValue(std::u16string& text, std::uint32_t value);

}  // namespace parvelo
