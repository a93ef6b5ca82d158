// Reading the page text of one PDF file through PDFium. Worker thread only.
#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>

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

// The byte ranges of one document that PDFium has been told it may read.
// PDFium checks that a range is there and reads it later, often with other
// reads between, and ends the process when that read fails. So the rule kept
// here: a range once granted stays granted for as long as the document
// lives, and only ranges never granted can be refused. A load that was told
// to stop still ends at its first step into bytes it has not read before.
class GrantedRanges {
public:
    // Whether [offset, offset + size) may be read. While new ranges are
    // welcome it always may, and is remembered; afterwards only when it lies
    // inside what was granted before.
    bool grant(std::uint64_t offset, std::uint64_t size, bool welcomeNewRanges);

private:
    std::map<std::uint64_t, std::uint64_t> ranges_;  // begin -> end; apart, never touching
};

// One open file as PDFium's block reader serves it (m_Param).
struct BlockReader {
    FileHandle file = noFile();
    std::uint64_t fileSize = 0;  // as sized when opened
    bool failed = false;         // a block could not be read whole from the file
};

// PDFium's block reader over a BlockReader; PDFium asks only for blocks
// inside m_FileLen. A block that PDFium was promised must arrive whole, or it
// ends the process, so every such block does: what the file no longer holds
// (it shrank, or its device failed) arrives as zeros and marks the reader
// failed, and bytes past fileSize (a longer presentation) are blanks. Gives 1,
// or 0 for a block larger than one read can carry.
int readFileBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size);

// Appends one character value as PDFium reports it: a BMP value as one unit
// (lone surrogates included), a supplementary value as a surrogate pair, and
// 0 or anything above U+10FFFF as one blank.
void appendUnicodeValue(std::u16string& text, std::uint32_t value);

}  // namespace parvelo
