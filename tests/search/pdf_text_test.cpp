/*
 * Exercises the PDF search end to end: per-page hit counting, raw text extraction through the
 * engine's block reader, the unreadable cases, honouring stop requests, the bookkeeping of granted
 * byte ranges, and the library's init and teardown. The engine reports its progress through three
 * probe hooks from test support: one per built page, one per availability query and one per block
 * read. Tests point these hooks at the free functions and counters below. PdfTextTest installs the
 * page counter in SetUp and clears every hook in TearDown, so no hook outlives its test. Outside
 * Windows, the PDFium init and destroy entry points are interposed at the bottom of the file to
 * count their calls.
 */
#include "search/pdf_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "search/file_io.h"
#include "search/search_term.h"
#include "search/text.h"
#include "search/text_platform.h"
#include "tests/support/load_probe.h"
#include "tests/support/page_text_probe.h"
#include "tests/support/pdf_writer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace parvelo {
namespace {

using testsupport::makePdf;
using testsupport::makePdfFromContents;
using testsupport::makeToUnicodeCMap;
using testsupport::PdfPageLines;
using testsupport::TempDir;
using testsupport::writeBytes;
namespace fs = std::filesystem;

// Compile-time checks on ownership: a library scope can be neither copied nor moved, and a file
// owner can only be moved, with moves that never throw.
static_assert(!std::is_copy_constructible_v<PdfLibraryScope> && !std::is_move_constructible_v<PdfLibraryScope>);
static_assert(!std::is_copy_constructible_v<ScopedFile> && !std::is_copy_assignable_v<ScopedFile>);
static_assert(std::is_nothrow_move_constructible_v<ScopedFile> && std::is_nothrow_move_assignable_v<ScopedFile>);

// Prepares a term in the order the search expects: runs of whitespace are normalized first, then
// the text is upper-cased invariantly, then it is compiled.
SearchTerm termOf(std::u16string_view text) { return compileSearchTerm(toUpperInvariant(normalizeWhitespace(text))); }

// Whether this process still holds the file open.
bool isOpenHere(const fs::path& path) {
#ifdef _WIN32
    // An exclusive open fails while any other handle is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any other failure, such as a missing file, counts as not open. Only a sharing violation
    // means that some handle still holds the file.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
#else
    // Resolving symlinks lets the path compare equal to the targets the descriptor links point at.
    // canonical throws for a missing path, so callers only ask about files that exist.
    const fs::path target = fs::canonical(path);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor can disappear while the directory is listed. The error code keeps that from
        // throwing, and the empty path it yields never equals the target.
        if (fs::read_symlink(entry.path(), error) == target) return true;
    }
    return false;
#endif
}

// Counts the pages whose text gets built; may also act on them.
int pagesBuilt = 0;
// When set, each counted page also requests a stop, so a search sees its stop right after its
// first page.
std::stop_source* stopAfterPage = nullptr;

void countPage() {
    ++pagesBuilt;
    if (stopAfterPage) stopAfterPage->request_stop();
}

// Stands in for an allocation that fails while a page's text is being built.
void failPage() { throw std::bad_alloc(); }

#ifndef _WIN32
// The library's entry points, interposed to count the calls (the native
// build links PDFium as a shared library).
int libraryInits = 0;
// Bumped by the interposed functions at the bottom of the file, then compared against the number
// of scopes opened.
int libraryDestroys = 0;
#endif

// Each test gets a fresh temporary folder and a live PDF library scope. Because library_ is
// declared after dir_, it is destroyed first, while the folder still exists.
class PdfTextTest : public ::testing::Test {
protected:
    // The counters are globals shared with the probe functions, so they have to be reset here for
    // every test.
    void SetUp() override {
        pagesBuilt = 0;
        stopAfterPage = nullptr;
        testsupport::setPageTextProbe(countPage);
    }
    // Clears all three hooks, including those a test set itself, so later tests start without
    // them.
    void TearDown() override {
        testsupport::setPageTextProbe(nullptr);
        testsupport::setAvailabilityProbe(nullptr);
        testsupport::setReadProbe(nullptr);
    }

    // Overwrites any file of the same name; the table-driven tests rely on this to reuse one name
    // per case.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_.path() / name;
        writeBytes(path, bytes);
        return path;
    }
    // A default stop token can never be stopped, so the search runs to completion unless a test
    // passes one.
    FileSearchResult search(const fs::path& path, std::u16string_view term, std::stop_token stop = {}) {
        return searchPdfFile(path.u16string(), termOf(term), stop);
    }

    TempDir dir_;
    PdfLibraryScope library_;
};

// One counting case: page lines, the raw term, and whether the file has any text and how many hits
// it gives in all.
struct CountCase {
    const char* name;
    std::vector<PdfPageLines> pages;
    std::u16string term;
    bool hasText;
    std::uint64_t hits;
};

// The third page alone gives 3 hits and the first gives 1, for 4. Words at the end of one page and
// the start of the next never combine into a hit.
TEST_F(PdfTextTest, CountsEachPageByItselfAndAddsTheCounts) {
    const std::vector<CountCase> cases = {
        {"three pages", {{"Apfel und Birne"}, {"kein Obst"}, {"Apfel, Apfel", "apfel"}}, u"apfel", true, 4},
        {"lines of a page join", {{"der erste", "Vertrag steht"}}, u"erste Vertrag", true, 1},
        {"never across pages", {{"bis zum Ende der"}, {"Seite geht es"}}, u"der Seite", true, 0},
        {"umlauts in both cases",
         {{"\xC3\x84pfel \xC3\xA4pfel", "\xC3\x9C" "BER \xC3\xBC" "ber \xC3\x96l"}},
         u"\u00e4pfel",
         true,
         2},
        {"wildcard stays on its page", {{"map-1969 map969"}, {"map", "969"}}, u"map*969", true, 2},
        {"text but no hit", {{"Rechnung"}}, u"Vertrag", true, 0},
        {"no pages", {}, u"Vertrag", false, 0},
        {"empty and blank pages", {{}, {"   "}, {""}}, u"Vertrag", false, 0},
        {"one page with text is enough", {{}, {"Vertrag"}, {}}, u"vertrag", true, 1},
    };
    // Every case writes to the same file name, so each search sees only that case's bytes.
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FileSearchResult result = search(write("count.pdf", makePdf(c.pages)), c.term);
        EXPECT_FALSE(result.unreadable);
        EXPECT_EQ(result.hasText, c.hasText);
        EXPECT_EQ(result.hits, c.hits);
    }
}

// Characters that WinAnsi cannot carry, mapped through a ToUnicode CMap.
std::string pdfWithMappedCodes(const std::string& literal) {
    // Codes 1 to 6 are mapped to characters the font's own encoding cannot express, including
    // U+1F600, which needs a surrogate pair.
    const std::string cmap = makeToUnicodeCMap({
        {0x01, u"\u00ad"},      // soft hyphen
        {0x02, u"\u2007"},      // figure space
        {0x03, u"\u3000"},      // ideographic space
        {0x04, u"\U0001F600"},  // outside the BMP
        {0x05, u"\u00e4"},
        {0x06, u"\u00c4"},
    });
    // A single text-showing operator with font F1. The font's ToUnicode entry refers to object 4,
    // the CMap passed in as an extra object.
    return makePdfFromContents({"BT /F1 12 Tf 72 720 Td (" + literal + ") Tj ET"}, "/ToUnicode 4 0 R ", {cmap});
}

TEST_F(PdfTextTest, SoftHyphensOddSpacesAndSupplementaryCharactersMatch) {
    struct Case {
        const char* name;
        std::string literal;
        std::u16string term;
        std::uint64_t hits;
    };
    // Inside the C++ literals, the doubled backslash produces PDF octal escapes. For example,
    // "Mei\001\001ster" reaches the search as Mei plus two soft hyphens plus ster, and drops them
    // to give Meister. In the last case nothing is left once soft hyphens and spaces are removed.
    const std::vector<Case> cases = {
        {"soft hyphen dropped", "Mei\\001ster Mei\\001\\001ster", u"Meister", 2},
        {"odd spaces fold to one blank", "gro\\002\\003\\002\\003sse Worte", u"gro sse worte", 1},
        {"umlauts by case", "\\005rger \\006RGER", u"\u00c4rger", 2},
        {"supplementary character", "x\\004y x\\004 y", u"x\U0001F600y", 1},
        {"only soft hyphens and spaces", "\\001\\002\\003", u"x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileSearchResult result = search(write("mapped.pdf", pdfWithMappedCodes(c.literal)), c.term);
        EXPECT_FALSE(result.unreadable);
        EXPECT_EQ(result.hits, c.hits);
    }
    // A page made only of soft hyphens and spaces does not count as text.
    const FileSearchResult blank = search(write("blank.pdf", pdfWithMappedCodes("\\001\\002\\003")), u"x");
    EXPECT_FALSE(blank.hasText);
}

// PDFium's access to a whole open file through the engine's block reader.
struct WholeFileAccess {
    // The access holds the reader's address as its parameter, which is why copying is deleted: a
    // copy would keep pointing at the original's reader.
    WholeFileAccess(const ScopedFile& file, std::uint64_t size) {
        reader.file = file.get();
        reader.fileSize = size;
        access.m_FileLen = static_cast<unsigned long>(size);
        access.m_GetBlock = readFileBlock;
        access.m_Param = &reader;
    }
    WholeFileAccess(const WholeFileAccess&) = delete;
    WholeFileAccess& operator=(const WholeFileAccess&) = delete;

    BlockReader reader;
    FPDF_FILEACCESS access{};
};

// Loads page 0 of a file through the block reader and returns its raw text.
std::u16string rawTextOfFirstPage(const fs::path& path) {
    // Each marker string names the stage that failed. The file is declared first, so it stays open
    // until the document is closed on the way out.
    const ScopedFile file = openFileForReading(path.u16string());
    if (!file.isOpen()) return u"<open failed>";
    WholeFileAccess whole(file, fs::file_size(path));
    FPDF_DOCUMENT document = FPDF_LoadCustomDocument(&whole.access, nullptr);
    if (!document) return u"<load failed>";
    std::u16string text = u"<page failed>";
    if (FPDF_PAGE page = FPDF_LoadPage(document, 0)) {
        if (FPDF_TEXTPAGE textPage = FPDFText_LoadPage(page)) {
            // The raw text is returned before any folding, so soft hyphens and odd spaces still
            // appear in it.
            text = extractPageText(textPage, FPDFText_CountChars(textPage));
            FPDFText_ClosePage(textPage);
        }
        FPDF_ClosePage(page);
    }
    FPDF_CloseDocument(document);
    return text;
}

// The raw text keeps the soft hyphen and the figure space; they are folded only when matching.
// Code 4 comes out as the two code units of U+1F600.
TEST_F(PdfTextTest, ExtractsRawTextWithMappedCharacters) {
    // A ToUnicode entry gives PDFium the character as two units.
    EXPECT_EQ(rawTextOfFirstPage(write("cmap.pdf", pdfWithMappedCodes("a\\004\\001 \\002b"))), u"a\U0001F600\u00ad \u2007b");
}

#ifndef _WIN32
// Glyph names give PDFium the code point itself. Its Windows build keeps
// characters in 16 bits and cuts such a value, so only here does the pair
// come from the mapping.
TEST_F(PdfTextTest, ExtractsCodePointsAboveTheBmpAsPairs) {
    // The Differences array maps codes 65, 66 and 67 (A, B, C) to glyph names. "xAByCz" should
    // therefore read as x, U+1F600, y, U+2007, U+10FFFF, z.
    const std::string byName = makePdfFromContents(
        {"BT /F1 12 Tf 72 720 Td (xAByCz) Tj ET"},
        "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /u1F600 66 /uni2007 67 /u10FFFF] >> ");
    EXPECT_EQ(rawTextOfFirstPage(write("names.pdf", byName)), u"x\U0001F600\u2007y\U0010FFFFz");
}
#endif

// Zero and anything above U+10FFFF become a blank. A lone surrogate value goes through as one
// unit, and values from U+10000 upward become a pair. The "<" prefix checks that the function
// appends rather than replaces.
TEST(AppendUnicodeValue, MapsEachRange) {
    const std::vector<std::pair<std::uint32_t, std::u16string>> cases = {
        {0x0, u" "},
        {0x41, u"A"},
        {0x1, u"\u0001"},
        {0xD800, std::u16string(1, char16_t(0xD800))},
        {0xDFFF, std::u16string(1, char16_t(0xDFFF))},
        {0xFFFF, u"\uffff"},
        {0x10000, u"\U00010000"},
        {0x1F600, u"\U0001F600"},
        {0x10FFFF, u"\U0010FFFF"},
        {0x110000, u" "},
        {0xFFFFFFFF, u" "},
    };
    for (const auto& [value, expected] : cases) {
        std::u16string text = u"<";
        appendUnicodeValue(text, value);
        EXPECT_EQ(text, u"<" + expected) << std::hex << value;
    }
}

// Five pages with the term on each; the page tree points pages 2 and 3 at missing objects.
std::string pdfWithPagesTwoAndThreeMissing() {
    // The generated file puts pages at objects 4, 6 and 8 onward. Changing the second and third
    // kids to 96 and 98 makes them refer to objects that do not exist.
    std::string pdf = makePdf({{"Vertrag"}, {"Vertrag"}, {"Vertrag"}, {"Vertrag"}, {"Vertrag"}});
    const std::string kids = "/Kids [4 0 R 6 0 R 8 0 R ";
    const std::size_t at = pdf.find(kids);
    pdf.replace(at, kids.size(), "/Kids [4 0 R 96 0 R 98 0 R ");
    return pdf;
}

// Each case must come out unreadable. The page counter records how far the search got: only the
// damaged-page-tree case builds any pages, namely 1, 4 and 5.
TEST_F(PdfTextTest, UnreadableFiles) {
    const std::string valid = makePdf({{"Vertrag eins", "Vertrag zwei"}, {"Vertrag drei"}, {"Vertrag vier"}});
    struct Case {
        const char* name;
        fs::path path;
        int pagesBuilt;
    };
    // A folder with a PDF name has to be refused as well, not just a missing file.
    fs::create_directory(dir_.path() / "folder.pdf");
#ifndef _WIN32
    // Opening a pipe must not wait for a writer.
    ASSERT_EQ(mkfifo((dir_.path() / "pipe.pdf").c_str(), 0644), 0);
#endif
    const std::vector<Case> cases = {
        {"missing", dir_.path() / "missing.pdf", 0},
        {"folder", dir_.path() / "folder.pdf", 0},
#ifndef _WIN32
        {"pipe", dir_.path() / "pipe.pdf", 0},
#endif
        {"empty", write("empty.pdf", ""), 0},
        {"not a PDF", write("text.pdf", "Vertrag, nur Text und kein PDF.\n"), 0},
        {"damaged", write("damaged.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 9 0 R >>\nendobj\n%%EOF\n"), 0},
        {"truncated", write("truncated.pdf", valid.substr(0, valid.find("2 0 obj"))), 0},
        {"password", testsupport::fixturePath("encrypted.pdf"), 0},
        // The failing pages do not stop pages 4 and 5 from being read.
        {"pages 2 and 3 fail", write("pages.pdf", pdfWithPagesTwoAndThreeMissing()), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pagesBuilt = 0;
        // The counter is reset per case, because SetUp runs only once for the whole table.
        const FileSearchResult result = search(c.path, u"Vertrag");
        EXPECT_TRUE(result.unreadable);
        EXPECT_EQ(pagesBuilt, c.pagesBuilt);
        if (c.pagesBuilt == 0) {
            EXPECT_FALSE(result.hasText);
            EXPECT_EQ(result.hits, 0u);
        }
        // isOpenHere resolves the path, so the missing, folder and pipe cases are skipped here.
        if (fs::is_regular_file(c.path)) {
            EXPECT_FALSE(isOpenHere(c.path));
        }
    }
}

// Shows that the encrypted fixture is a valid one-page document once its password is given. The
// "password" case above therefore fails for lack of the password, not because the file is damaged.
TEST_F(PdfTextTest, PasswordFixtureOpensWithItsPassword) {
    const fs::path path = testsupport::fixturePath("encrypted.pdf");
    const ScopedFile file = openFileForReading(path.u16string());
    ASSERT_TRUE(file.isOpen()) << path;
    WholeFileAccess whole(file, fs::file_size(path));
    FPDF_DOCUMENT document = FPDF_LoadCustomDocument(&whole.access, "parvelo");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(FPDF_GetPageCount(document), 1);
    FPDF_CloseDocument(document);
}

// Names with umlauts, a sharp s, a character outside the BMP, an upper-case extension and
// punctuation must all reach the same single hit.
TEST_F(PdfTextTest, ReadsOddFileNames) {
    const std::string pdf = makePdf({{"Vertrag"}});
    for (const char16_t* name : {u"\u00c4rger \u00df.pdf", u"x \U0001F600 y.PDF", u"a;b,c'd.pdf"}) {
        const fs::path path = dir_.path() / fs::path(std::u16string(name));
        writeBytes(path, pdf);
        const FileSearchResult result = search(path, u"vertrag");
        EXPECT_FALSE(result.unreadable) << path;
        EXPECT_EQ(result.hits, 1u) << path;
    }
}

#ifndef _WIN32
// Bytes 0xE9 and 0xFF in the name show up in the UTF-16 path as U+DCE9 and U+DCFF. The search has
// to turn them back into those raw bytes to find the file.
TEST_F(PdfTextTest, ReadsNamesThatAreNotUtf8) {
    // The folder walk hands such a name over with its odd bytes as U+DC80..U+DCFF.
    writeBytes(dir_.path() / "caf\xE9 \xFF.pdf", makePdf({{"Vertrag"}}));
    const std::u16string path = dir_.u16() + u"/caf\xDCE9 \xDCFF.pdf";
    const FileSearchResult result = searchPdfFile(path, termOf(u"Vertrag"), {});
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.hits, 1u);
    // U+DBFF lies outside U+DC80..U+DCFF, so it cannot stand for a byte, and this path must come
    // out unreadable.
    EXPECT_TRUE(searchPdfFile(dir_.u16() + u"/caf\xDBFF.pdf", termOf(u"Vertrag"), {}).unreadable);
}
#endif

// Sizes up to 0xFFFFFFFF bytes are searched; a size of 2^32 is refused even though the file is
// valid.
TEST_F(PdfTextTest, SizeRuleAcceptsUpToFourGibibytesLessOne) {
    struct Case {
        const char* name;
        std::uint64_t size;
        bool unreadable;
    };
    for (const Case& c : {Case{"0xFFFFFFFF bytes", 0xFFFFFFFFull, false}, Case{"2^32 bytes", 0x100000000ull, true}}) {
        SCOPED_TRACE(c.name);
        // A valid PDF whose cross-reference table sits in the last bytes of the file.
        const testsupport::SplitPdf pdf = testsupport::makeSplitPdf({{"Vertrag am Ende"}, {"Vertrag"}}, c.size);
        const fs::path path = dir_.path() / "huge.pdf";
        // The file is written sparse, as a real head and tail with a hole between them, so it
        // takes little disk space.
        if (!testsupport::writeSparseFile(path, c.size, pdf.head, pdf.tail)) {
            GTEST_SKIP() << "this file system does not keep sparse files; a 4 GiB fixture would fill the disk";
        }
        const FileSearchResult result = search(path, u"Vertrag");
        EXPECT_EQ(result.unreadable, c.unreadable);
        // Two hits means one per page of the readable file.
        EXPECT_EQ(result.hits, c.unreadable ? 0u : 2u);
        // Removed after each case so the next case starts without the large file.
        fs::remove(path);
    }
}

// A ten-byte file "0123456789", with the reader told the same size of 10.
class ReadFileBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.path() / "block.bin";
        writeBytes(path_, "0123456789");
        file_ = openFileForReading(path_.u16string());
        ASSERT_TRUE(file_.isOpen());
        reader_.file = file_.get();
        reader_.fileSize = 10;
    }
    // The bytes read, zeros as "0x00", or "<0>" when the reader refused.
    std::string read(unsigned long position, unsigned long size) {
        // The buffer starts filled with '?', so any byte the reader did not write would show up in
        // the result.
        std::string buffer(size, '?');
        const int ok = readFileBlock(&reader_, position, reinterpret_cast<unsigned char*>(buffer.data()), size);
        if (ok != 1) return "<0>";
        std::string shown;
        for (char c : buffer) shown += c == '\0' ? std::string("0x00") : std::string(1, c);
        return shown;
    }

    TempDir dir_;
    fs::path path_;
    ScopedFile file_;
    BlockReader reader_;
};

// A move leaves the source empty, assignment closes the file held before, self-move keeps the file
// open, and leaving the scope closes what is left.
TEST(ScopedFileTest, OneOwnerClosesEachFileOnce) {
    TempDir dir;
    const fs::path first = dir.path() / "first.bin";
    const fs::path second = dir.path() / "second.bin";
    writeBytes(first, "1");
    writeBytes(second, "2");
    EXPECT_FALSE(ScopedFile().isOpen());
    EXPECT_FALSE(openFileForReading((dir.path() / "missing.bin").u16string()).isOpen());
    {
        ScopedFile owner = openFileForReading(first.u16string());
        ASSERT_TRUE(owner.isOpen());
        ScopedFile taker(std::move(owner));
        EXPECT_FALSE(owner.isOpen());
        EXPECT_TRUE(isOpenHere(first));

        taker = openFileForReading(second.u16string());
        EXPECT_FALSE(isOpenHere(first)) << "assignment closes the file held before";
        EXPECT_TRUE(isOpenHere(second));
        taker = std::move(taker);
        EXPECT_TRUE(isOpenHere(second)) << "self-assignment keeps the file";
    }
    EXPECT_FALSE(isOpenHere(second));
}

// Reads inside the ten bytes return them unchanged, and repeating a read gives the same bytes.
// Beyond the stated size, the reader fills with newlines; for example, 6+6 gives "6789" plus two
// newlines, and the file is not marked failed.
TEST_F(ReadFileBlockTest, ReadsWholeBlocksAndRepeats) {
    const std::vector<std::tuple<unsigned long, unsigned long, std::string>> cases = {
        {0, 10, "0123456789"}, {6, 4, "6789"}, {9, 1, "9"}, {3, 2, "34"}, {3, 2, "34"}, {0, 1, "0"},
        // Past the file's size, in a longer presentation: blanks, and no failure.
        {6, 6, "6789\n\n"}, {10, 2, "\n\n"},
    };
    for (const auto& [position, size, expected] : cases) {
        EXPECT_EQ(read(position, size), expected) << position << "+" << size;
    }
    EXPECT_FALSE(reader_.failed);
}

// PDFium ends the process when a block it was promised does not arrive.
TEST_F(ReadFileBlockTest, WhatAShrunkFileNoLongerHoldsArrivesAsZerosAndMarksTheFile) {
    // After the file shrinks to 5 bytes, a read of 3+3 gets "34" and then one zero byte for the
    // lost position 5, and the reader is marked failed. A read that lies entirely in the lost part
    // gets four zeros. Zeros mark bytes lost below the stated size; the newlines seen above fill
    // only what lies past it.
    ASSERT_EQ(read(6, 4), "6789");
    fs::resize_file(path_, 5);
    EXPECT_EQ(read(0, 5), "01234");
    EXPECT_FALSE(reader_.failed);
    EXPECT_EQ(read(3, 3), "340x00");
    EXPECT_TRUE(reader_.failed);
    EXPECT_EQ(read(6, 4), "0x000x000x000x00");
    EXPECT_TRUE(reader_.failed);
}

// A stop requested before the call is seen before the first page: no pages are built, the result
// is unreadable and empty, and the file is closed.
TEST_F(PdfTextTest, StopIsTestedBeforeEveryPageAndClosesTheFile) {
    const fs::path path = write("three.pdf", makePdf({{"Vertrag"}, {"Vertrag"}, {"Vertrag"}}));

    // A stop before the load ends the load; the caller drops the result.
    std::stop_source before;
    before.request_stop();
    const FileSearchResult stopped = search(path, u"Vertrag", before.get_token());
    EXPECT_EQ(pagesBuilt, 0);
    EXPECT_TRUE(stopped.unreadable);
    EXPECT_FALSE(stopped.hasText);
    EXPECT_EQ(stopped.hits, 0u);
    EXPECT_FALSE(isOpenHere(path));

    // Here the page hook requests the stop after page 1, so exactly one page and one hit are
    // counted, and the file is still closed afterwards.
    std::stop_source during;
    stopAfterPage = &during;
    const FileSearchResult partial = search(path, u"Vertrag", during.get_token());
    EXPECT_EQ(pagesBuilt, 1);
    EXPECT_EQ(partial.hits, 1u);
    EXPECT_FALSE(isOpenHere(path));
}

// Granted while new ranges were welcome, then asked after that.
struct GrantCase {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> granted;
    std::uint64_t offset;
    std::uint64_t size;
    bool available;
};

// grant with true records a range. grant with false only answers whether the range is already
// fully covered. For example, three touching 4096-byte blocks cover 2000+8000, which ends at
// 10000. A query of 50+200 crosses the uncovered 100..200 gap, so it is refused. An empty range
// always counts as covered.
TEST(GrantedRanges, OnceGrantedARangeStaysGrantedAndNothingElseIs) {
    const std::vector<GrantCase> cases = {
        {"nothing granted before", {}, 0, 512, false},
        {"inside a granted range", {{1000, 600}}, 1000, 88, true},
        {"the granted range itself", {{1000, 600}}, 1000, 600, true},
        {"past a granted range's end", {{1000, 600}}, 1500, 512, false},
        {"before a granted range", {{1000, 600}}, 900, 200, false},
        {"a range granted before a jump", {{1000, 600}, {5000, 512}, {0, 4}}, 1000, 88, true},
        {"a stream's check, then a read far off, then the stream", {{1000, 600}, {90000, 4096}}, 1000, 88, true},
        {"ranges that touch are one", {{0, 4096}, {4096, 4096}, {8192, 4096}}, 2000, 8000, true},
        {"ranges that overlap are one", {{100, 50}, {120, 100}}, 100, 120, true},
        {"a gap between ranges is not granted", {{0, 100}, {200, 100}}, 50, 200, false},
        {"a range later granted around earlier ones", {{10, 5}, {30, 5}, {0, 100}}, 0, 100, true},
        {"what a scan has not reached", {{0, 4096}, {4096, 4096}}, 8192, 4096, false},
        {"an empty range", {}, 77, 0, true},
        {"the last byte of the largest file", {{0xFFFFFFFEull, 1}, {0xFFFFFFFFull, 1}}, 0xFFFFFFFEull, 2, true},
    };
    for (const GrantCase& c : cases) {
        SCOPED_TRACE(c.name);
        GrantedRanges ranges;
        // A range is always accepted while new ranges are welcome.
        for (const auto& [offset, size] : c.granted) EXPECT_TRUE(ranges.grant(offset, size, true));
        EXPECT_EQ(ranges.grant(c.offset, c.size, false), c.available);
        // Asking again changes nothing.
        EXPECT_EQ(ranges.grant(c.offset, c.size, false), c.available);
    }
}

// Against a byte map of what was granted: random ranges granted, then random
// ranges asked for, with a fixed seed.
TEST(GrantedRanges, AgreesWithAMapOfEveryGrantedByte) {
    // The fixed seed makes any failure repeatable. A 600-byte space is small enough to track every
    // byte in a vector of flags.
    std::mt19937 random(20261216);
    for (int round = 0; round < 200; ++round) {
        constexpr std::uint64_t kSpace = 600;
        std::vector<bool> granted(kSpace, false);
        GrantedRanges ranges;
        const int grants = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < grants; ++i) {
            const std::uint64_t offset = random() % kSpace;
            // A size of 1 to 120 bytes, capped so the range never runs past the end of the space.
            const std::uint64_t size = 1 + random() % std::min<std::uint64_t>(120, kSpace - offset);
            ASSERT_TRUE(ranges.grant(offset, size, true));
            for (std::uint64_t at = offset; at < offset + size; ++at) granted[at] = true;
        }
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t offset = random() % kSpace;
            // A query may reach anywhere up to the end of the space, so it often spans several
            // grants or gaps.
            const std::uint64_t size = 1 + random() % (kSpace - offset);
            bool covered = true;
            for (std::uint64_t at = offset; at < offset + size; ++at) covered = covered && granted[at];
            ASSERT_EQ(ranges.grant(offset, size, false), covered) << "round " << round << ": " << offset << "+" << size;
        }
    }
}

// Stops the search right before this availability query of the load.
int stopAtQuery = 0;
// The stop source to trigger. lastQuery keeps the number of the latest query, so after an
// unstopped search it holds the total.
std::stop_source* stopForQuery = nullptr;
int lastQuery = 0;

// Query numbers start at 1, so a stopAtQuery of 0 never stops anything.
void stopBeforeQuery(int query) {
    lastQuery = query;
    if (query == stopAtQuery) stopForQuery->request_stop();
}

// Overwrites every digit after each "/Length " with 9 without changing its width, so "/Length 44"
// becomes "/Length 99". Byte offsets elsewhere in the file stay correct.
std::string withEachStreamLengthWrong(std::string pdf) {
    for (std::size_t at = pdf.find("/Length "); at != std::string::npos; at = pdf.find("/Length ", at + 1)) {
        for (std::size_t digit = at + 8; std::isdigit(static_cast<unsigned char>(pdf[digit])); ++digit) pdf[digit] = '9';
    }
    return pdf;
}

// Cuts the file at its last startxref and points that at offset 0, so the cross-reference data is
// unusable.
std::string withoutCrossReferences(std::string pdf) {
    return pdf.substr(0, pdf.rfind("startxref")) + "startxref\n0\n%%EOF\n";
}

// A download cut off before its end, of a file whose streams lack their end
// markers: PDFium rebuilds its table, and for each stream searches ahead
// through the rest of the file, then goes back to read it.
std::string cutDownload() {
    // 20 pages of 20 lines each, so the content streams are large.
    std::string pdf = makePdf(std::vector<PdfPageLines>(20, PdfPageLines(20, "eine Zeile mit einem Vertrag")));
    // Each erase removes the 10 bytes of "\nendstream". The next search starts at the same
    // position because the following text has moved up.
    for (std::size_t at = pdf.find("\nendstream"); at != std::string::npos; at = pdf.find("\nendstream", at)) {
        pdf.erase(at, 10);
    }
    // Keeps four fifths of the bytes before the last "xref". If that keyword were at byte 50000,
    // the first 40000 bytes would remain.
    return pdf.substr(0, pdf.rfind("xref") * 4 / 5);
}

std::string linearizedFixture() { return testsupport::readBytes(testsupport::fixturePath("linearized.pdf")); }

// The linearized fixture with the keyword of its main cross-reference table
// overwritten, a damage that an ordinary load repairs.
std::string linearizedWithMainTableDamaged() {
    std::string pdf = linearizedFixture();
    // The main table is the last "xref" keyword on a line of its own. Replacing it with XXXX keeps
    // the file the same length.
    const std::size_t main = pdf.rfind("\nxref\n");
    if (main != std::string::npos) pdf.replace(main + 1, 4, "XXXX");
    return pdf;
}

// A linearized file gives every page, also when its main table is damaged.
TEST_F(PdfTextTest, LinearizedFilesAreReadWhole) {
    for (const auto& [name, bytes] : {std::pair{"as made", linearizedFixture()},
                                      std::pair{"main table damaged", linearizedWithMainTableDamaged()}}) {
        SCOPED_TRACE(name);
        const FileSearchResult result = search(write("linearized.pdf", bytes), u"Vertrag");
        EXPECT_FALSE(result.unreadable);
        // The fixture's four pages together give 1+2+3+4 = 10 hits, and all four pages have to be
        // built.
        EXPECT_EQ(result.hits, 1u + 2 + 3 + 4);
        EXPECT_EQ(pagesBuilt, 4);
        // Reset because the fixture's SetUp runs only once for both cases.
        pagesBuilt = 0;
    }
}

// PDFium checks a stream's bytes are there before it reads them, and ends
// the process when that read then fails; a stop must never get between.
TEST_F(PdfTextTest, StopBeforeAnyReadOfALoadEndsItCleanly) {
    const std::string pdf = makePdf({{"Vertrag eins"}, {"Vertrag zwei"}, {"Vertrag drei"}});
    // Streams longer than PDFium's read buffer: their ends need reads of their own.
    const PdfPageLines filler(150, "Lorem ipsum dolor sit amet");
    // 150 filler lines make each page's stream longer than a single read, as the comment above
    // requires.
    PdfPageLines longPage = filler;
    longPage.push_back("Vertrag");
    const std::string longPdf = makePdf({longPage, longPage, longPage});
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::uint64_t> hits;  // of a search that is not stopped; none: unreadable
    };
    const std::vector<Case> cases = {
        {"well formed", pdf, 3},
        {"stream lengths wrong", withEachStreamLengthWrong(pdf), 3},
        {"no cross-reference data", withoutCrossReferences(pdf), 3},
        {"long streams", longPdf, 3},
        {"long streams, lengths wrong", withEachStreamLengthWrong(longPdf), 3},
        {"cut download", cutDownload(), std::nullopt},
        {"linearized", linearizedFixture(), 10},
        {"linearized, main table damaged", linearizedWithMainTableDamaged(), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = write("stop.pdf", c.bytes);
        stopAtQuery = 0;
        testsupport::setAvailabilityProbe(stopBeforeQuery);
        // An unstopped run first counts the availability queries this file's load makes.
        const FileSearchResult whole = search(path, u"Vertrag");
        const int queries = lastQuery;
        EXPECT_EQ(whole.unreadable, !c.hits);
        if (c.hits) {
            EXPECT_EQ(whole.hits, *c.hits);
        }
        // More than three queries makes sure the stops below land at several distinct points of
        // the load.
        EXPECT_GT(queries, 3);

        // Stops before each query in turn. Each run has to return without the process ending and
        // must leave the file closed.
        for (stopAtQuery = 1; stopAtQuery <= queries; ++stopAtQuery) {
            std::stop_source stop;
            stopForQuery = &stop;
            search(path, u"Vertrag", stop.get_token());
            EXPECT_FALSE(isOpenHere(path)) << "stop before query " << stopAtQuery;
        }
    }
}

// Shrinks the file being searched right before this block read of its load.
int shrinkAtRead = 0;
// The size the file is cut to, the file to cut, and the number of the latest block read. After an
// unstopped search, lastRead holds the total number of reads.
std::uint64_t shrinkTo = 0;
fs::path shrinking;
int lastRead = 0;

void shrinkBeforeRead(int read) {
    lastRead = read;
    if (read == shrinkAtRead) testsupport::shrinkFile(shrinking, shrinkTo);
}

// A file cut short by another program while it is read (a download or a save
// in progress): every block PDFium was promised still arrives, and the file
// is unreadable, never counted with the hits of the pages it still gave.
TEST_F(PdfTextTest, AFileThatShrinksWhileItIsReadIsUnreadable) {
    // Five pages of 40 lines with one hit per line make 200 hits.
    const std::string pdf = makePdf(std::vector<PdfPageLines>(5, PdfPageLines(40, "ein Vertrag")));
    shrinking = dir_.path() / "shrinking.pdf";
    writeBytes(shrinking, pdf);
    shrinkAtRead = 0;
    testsupport::setReadProbe(shrinkBeforeRead);
    const FileSearchResult whole = search(shrinking, u"Vertrag");
    const int reads = lastRead;
    ASSERT_FALSE(whole.unreadable);
    ASSERT_EQ(whole.hits, 200u);

    // The file is cut to nothing, to half its size, or to one byte short, before each read number
    // in turn.
    for (const std::uint64_t length : {std::uint64_t{0}, std::uint64_t{pdf.size() / 2}, std::uint64_t{pdf.size() - 1}}) {
        for (shrinkAtRead = 1; shrinkAtRead <= reads; ++shrinkAtRead) {
            SCOPED_TRACE(testing::Message() << "cut to " << length << " bytes before read " << shrinkAtRead);
            // Rewritten in full because the previous run cut the file.
            writeBytes(shrinking, pdf);
            shrinkTo = length;
            const FileSearchResult result = search(shrinking, u"Vertrag");
            // A file whose later reads all lie in what is left was read whole.
            if (length == 0) {
                EXPECT_TRUE(result.unreadable);
            } else if (!result.unreadable) {
                EXPECT_EQ(result.hits, 200u);
            }
            EXPECT_FALSE(isOpenHere(shrinking));
        }
    }
    // Cleared here as well as in TearDown, so the hook never survives this test.
    testsupport::setReadProbe(nullptr);
}

// A bad_alloc from building page text escapes the search, yet the file is closed and the library
// still serves the next search.
TEST_F(PdfTextTest, AllocationFailureWhileBuildingTextClosesEverythingAndPasses) {
    const fs::path path = write("two.pdf", makePdf({{"Vertrag"}, {"Vertrag"}}));
    testsupport::setPageTextProbe(failPage);
    EXPECT_THROW(search(path, u"Vertrag"), std::bad_alloc);
    EXPECT_FALSE(isOpenHere(path));

    // The library is still sound for the next file.
    testsupport::setPageTextProbe(countPage);
    const FileSearchResult result = search(path, u"Vertrag");
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.hits, 2u);
}

// No fixture here, so the library is live only inside each inner scope. On the second pass, for
// example, the counters read 2 inits and 1 destroy inside the scope and 2 destroys after it.
TEST(PdfLibraryScopeTest, TwoSearchesInARowEachHaveTheLibrary) {
    TempDir dir;
    const fs::path path = dir.path() / "a.pdf";
    writeBytes(path, makePdf({{"Vertrag"}}));
#ifndef _WIN32
    libraryInits = 0;
    libraryDestroys = 0;
#endif
    for (int search = 1; search <= 2; ++search) {
        {
            const PdfLibraryScope library;
            const FileSearchResult result = searchPdfFile(path.u16string(), termOf(u"Vertrag"), {});
            EXPECT_FALSE(result.unreadable);
            EXPECT_EQ(result.hits, 1u);
#ifndef _WIN32
            EXPECT_EQ(libraryInits, search);
            EXPECT_EQ(libraryDestroys, search - 1);
#endif
        }
#ifndef _WIN32
        EXPECT_EQ(libraryDestroys, search);
#endif
    }
}

// Another open writer must not stop the read. On Windows, a handle that shares reading, and one
// that also holds delete access and shares everything, are both tried.
TEST_F(PdfTextTest, FileHeldOpenForWritingIsStillRead) {
    const fs::path path = write("busy.pdf", makePdf({{"Vertrag"}}));
#ifdef _WIN32
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
    };
    for (const Case& c : {Case{"writer sharing reads", GENERIC_WRITE, FILE_SHARE_READ},
                          Case{"writer and deleter sharing all", GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
        SCOPED_TRACE(c.name);
        HANDLE writer = CreateFileW(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        const FileSearchResult result = search(path, u"Vertrag");
        CloseHandle(writer);
        EXPECT_FALSE(result.unreadable);
        EXPECT_EQ(result.hits, 1u);
    }
#else
    // Outside Windows, a stream open for appending is held throughout the search.
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer);
    const FileSearchResult result = search(path, u"Vertrag");
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.hits, 1u);
#endif
}

// A file the process cannot open is unreadable and gives neither text nor hits.
TEST_F(PdfTextTest, FileThatCannotBeOpenedIsUnreadable) {
    const fs::path path = write("closed.pdf", makePdf({{"Vertrag"}}));
#ifdef _WIN32
    // Locked by another handle that shares nothing.
    HANDLE locker = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    const FileSearchResult result = search(path, u"Vertrag");
    CloseHandle(locker);
    EXPECT_TRUE(result.unreadable);
#else
    // Access denied; root reads anything, so the search runs as nobody in a child.
    fs::permissions(path, fs::perms::none);
    // Flushes buffered output so it is not written twice after fork.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root can read any file, so a root child drops to uid 65534 first and exits with 2 if it
        // cannot. Exit 0 means the result was unreadable and empty, and exit 1 means anything
        // else.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        const FileSearchResult result = searchPdfFile(path.u16string(), termOf(u"Vertrag"), {});
        _exit(result.unreadable && !result.hasText && result.hits == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace parvelo

#ifndef _WIN32
// Defining the symbol in the test executable makes calls resolve here first. RTLD_NEXT then finds
// the shared library's own function to forward the call to.
extern "C" void FPDF_InitLibrary() {
    ++parvelo::libraryInits;
    reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "FPDF_InitLibrary"))();
}

extern "C" void FPDF_DestroyLibrary() {
    ++parvelo::libraryDestroys;
    reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "FPDF_DestroyLibrary"))();
}
#endif
