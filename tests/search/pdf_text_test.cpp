#include "search/pdf_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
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

static_assert(!std::is_copy_constructible_v<PdfLibraryScope> && !std::is_move_constructible_v<PdfLibraryScope>);
static_assert(!std::is_copy_constructible_v<ScopedFile> && !std::is_copy_assignable_v<ScopedFile>);
static_assert(std::is_nothrow_move_constructible_v<ScopedFile> && std::is_nothrow_move_assignable_v<ScopedFile>);

SearchTerm termOf(std::u16string_view text) { return compileSearchTerm(toUpperInvariant(normalizeWhitespace(text))); }

// Whether this process still holds the file open.
bool isOpenHere(const fs::path& path) {
#ifdef _WIN32
    // An exclusive open fails while any other handle is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
#else
    const fs::path target = fs::canonical(path);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == target) return true;
    }
    return false;
#endif
}

// Counts the pages whose text gets built; may also act on them.
int pagesBuilt = 0;
std::stop_source* stopAfterPage = nullptr;

void countPage() {
    ++pagesBuilt;
    if (stopAfterPage) stopAfterPage->request_stop();
}

void failPage() { throw std::bad_alloc(); }

#ifndef _WIN32
// The library's entry points, interposed to count the calls (the native
// build links PDFium as a shared library).
int libraryInits = 0;
int libraryDestroys = 0;
#endif

class PdfTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        pagesBuilt = 0;
        stopAfterPage = nullptr;
        testsupport::setPageTextProbe(countPage);
    }
    void TearDown() override {
        testsupport::setPageTextProbe(nullptr);
        testsupport::setAvailabilityProbe(nullptr);
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_.path() / name;
        writeBytes(path, bytes);
        return path;
    }
    FileSearchResult search(const fs::path& path, std::u16string_view term, std::stop_token stop = {}) {
        return searchPdfFile(path.u16string(), termOf(term), stop);
    }

    TempDir dir_;
    PdfLibraryScope library_;
};

struct CountCase {
    const char* name;
    std::vector<PdfPageLines> pages;
    std::u16string term;
    bool hasText;
    std::uint64_t hits;
};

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
    const std::string cmap = makeToUnicodeCMap({
        {0x01, u"\u00ad"},      // soft hyphen
        {0x02, u"\u2007"},      // figure space
        {0x03, u"\u3000"},      // ideographic space
        {0x04, u"\U0001F600"},  // outside the BMP
        {0x05, u"\u00e4"},
        {0x06, u"\u00c4"},
    });
    return makePdfFromContents({"BT /F1 12 Tf 72 720 Td (" + literal + ") Tj ET"}, "/ToUnicode 4 0 R ", {cmap});
}

TEST_F(PdfTextTest, SoftHyphensOddSpacesAndSupplementaryCharactersMatch) {
    struct Case {
        const char* name;
        std::string literal;
        std::u16string term;
        std::uint64_t hits;
    };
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
    const FileSearchResult blank = search(write("blank.pdf", pdfWithMappedCodes("\\001\\002\\003")), u"x");
    EXPECT_FALSE(blank.hasText);
}

// Loads page 0 of a file through the block reader and returns its raw text.
std::u16string rawTextOfFirstPage(const fs::path& path) {
    const ScopedFile file = openFileForReading(path.u16string());
    if (!file.isOpen()) return u"<open failed>";
    FPDF_FILEACCESS access{};
    access.m_FileLen = static_cast<unsigned long>(fs::file_size(path));
    access.m_GetBlock = readFileBlock;
    access.m_Param = file.get();
    FPDF_DOCUMENT document = FPDF_LoadCustomDocument(&access, nullptr);
    if (!document) return u"<load failed>";
    std::u16string text = u"<page failed>";
    if (FPDF_PAGE page = FPDF_LoadPage(document, 0)) {
        if (FPDF_TEXTPAGE textPage = FPDFText_LoadPage(page)) {
            text = extractPageText(textPage, FPDFText_CountChars(textPage));
            FPDFText_ClosePage(textPage);
        }
        FPDF_ClosePage(page);
    }
    FPDF_CloseDocument(document);
    return text;
}

TEST_F(PdfTextTest, ExtractsRawTextWithMappedCharacters) {
    // A ToUnicode entry gives PDFium the character as two units.
    EXPECT_EQ(rawTextOfFirstPage(write("cmap.pdf", pdfWithMappedCodes("a\\004\\001 \\002b"))), u"a\U0001F600\u00ad \u2007b");
}

#ifndef _WIN32
// Glyph names give PDFium the code point itself. Its Windows build keeps
// characters in 16 bits and cuts such a value, so only here does the pair
// come from the mapping.
TEST_F(PdfTextTest, ExtractsCodePointsAboveTheBmpAsPairs) {
    const std::string byName = makePdfFromContents(
        {"BT /F1 12 Tf 72 720 Td (xAByCz) Tj ET"},
        "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /u1F600 66 /uni2007 67 /u10FFFF] >> ");
    EXPECT_EQ(rawTextOfFirstPage(write("names.pdf", byName)), u"x\U0001F600\u2007y\U0010FFFFz");
}
#endif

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
    std::string pdf = makePdf({{"Vertrag"}, {"Vertrag"}, {"Vertrag"}, {"Vertrag"}, {"Vertrag"}});
    const std::string kids = "/Kids [4 0 R 6 0 R 8 0 R ";
    const std::size_t at = pdf.find(kids);
    pdf.replace(at, kids.size(), "/Kids [4 0 R 96 0 R 98 0 R ");
    return pdf;
}

TEST_F(PdfTextTest, UnreadableFiles) {
    const std::string valid = makePdf({{"Vertrag eins", "Vertrag zwei"}, {"Vertrag drei"}, {"Vertrag vier"}});
    struct Case {
        const char* name;
        fs::path path;
        int pagesBuilt;
    };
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
        const FileSearchResult result = search(c.path, u"Vertrag");
        EXPECT_TRUE(result.unreadable);
        EXPECT_EQ(pagesBuilt, c.pagesBuilt);
        if (c.pagesBuilt == 0) {
            EXPECT_FALSE(result.hasText);
            EXPECT_EQ(result.hits, 0u);
        }
        if (fs::is_regular_file(c.path)) {
            EXPECT_FALSE(isOpenHere(c.path));
        }
    }
}

TEST_F(PdfTextTest, PasswordFixtureOpensWithItsPassword) {
    const fs::path path = testsupport::fixturePath("encrypted.pdf");
    const ScopedFile file = openFileForReading(path.u16string());
    ASSERT_TRUE(file.isOpen()) << path;
    FPDF_FILEACCESS access{};
    access.m_FileLen = static_cast<unsigned long>(fs::file_size(path));
    access.m_GetBlock = readFileBlock;
    access.m_Param = file.get();
    FPDF_DOCUMENT document = FPDF_LoadCustomDocument(&access, "parvelo");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(FPDF_GetPageCount(document), 1);
    FPDF_CloseDocument(document);
}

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
TEST_F(PdfTextTest, ReadsNamesThatAreNotUtf8) {
    // The folder walk hands such a name over with its odd bytes as U+DC80..U+DCFF.
    writeBytes(dir_.path() / "caf\xE9 \xFF.pdf", makePdf({{"Vertrag"}}));
    const std::u16string path = dir_.u16() + u"/caf\xDCE9 \xDCFF.pdf";
    const FileSearchResult result = searchPdfFile(path, termOf(u"Vertrag"), {});
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.hits, 1u);
    EXPECT_TRUE(searchPdfFile(dir_.u16() + u"/caf\xDBFF.pdf", termOf(u"Vertrag"), {}).unreadable);
}
#endif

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
        if (!testsupport::writeSparseFile(path, c.size, pdf.head, pdf.tail)) {
            GTEST_SKIP() << "this file system does not keep sparse files; a 4 GiB fixture would fill the disk";
        }
        const FileSearchResult result = search(path, u"Vertrag");
        EXPECT_EQ(result.unreadable, c.unreadable);
        EXPECT_EQ(result.hits, c.unreadable ? 0u : 2u);
        fs::remove(path);
    }
}

class ReadFileBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.path() / "block.bin";
        writeBytes(path_, "0123456789");
        file_ = openFileForReading(path_.u16string());
        ASSERT_TRUE(file_.isOpen());
    }
    // The bytes read, or "<0>" when the reader failed.
    std::string read(unsigned long position, unsigned long size) {
        std::string buffer(size, '?');
        const int ok = readFileBlock(file_.get(), position, reinterpret_cast<unsigned char*>(buffer.data()), size);
        return ok == 1 ? buffer : "<0>";
    }

    TempDir dir_;
    fs::path path_;
    ScopedFile file_;
};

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

TEST_F(ReadFileBlockTest, ReadsWholeBlocksOnlyAndRepeats) {
    const std::vector<std::tuple<unsigned long, unsigned long, std::string>> cases = {
        {0, 10, "0123456789"}, {6, 4, "6789"}, {9, 1, "9"}, {3, 2, "34"}, {3, 2, "34"},
        {6, 5, "<0>"},         {10, 1, "<0>"}, {0, 11, "<0>"}, {0xFFFFFFFFul, 1, "<0>"}, {0, 1, "0"},
    };
    for (const auto& [position, size, expected] : cases) {
        EXPECT_EQ(read(position, size), expected) << position << "+" << size;
    }
}

TEST_F(ReadFileBlockTest, FailsForBlocksAFileShortenedAfterOpeningCannotSupply) {
    ASSERT_EQ(read(6, 4), "6789");
    fs::resize_file(path_, 5);
    EXPECT_EQ(read(0, 5), "01234");
    EXPECT_EQ(read(3, 3), "<0>");
    EXPECT_EQ(read(6, 4), "<0>");
}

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

    std::stop_source during;
    stopAfterPage = &during;
    const FileSearchResult partial = search(path, u"Vertrag", during.get_token());
    EXPECT_EQ(pagesBuilt, 1);
    EXPECT_EQ(partial.hits, 1u);
    EXPECT_FALSE(isOpenHere(path));
}

// Asked before the stop (all granted), then asked after it.
struct AvailabilityCase {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> granted;
    std::uint64_t offset;
    std::uint64_t size;
    bool available;
};

TEST(LoadAvailability, AfterAStopOnlyTheRunGrantedLastStaysReadable) {
    const std::vector<AvailabilityCase> cases = {
        {"nothing granted before", {}, 0, 512, false},
        {"inside the last range", {{1000, 600}}, 1000, 88, true},
        {"the last range itself", {{1000, 600}}, 1000, 600, true},
        {"past the last range's end", {{1000, 600}}, 1500, 512, false},
        {"before the last range", {{1000, 600}}, 900, 200, false},
        {"a range before a jump is forgotten", {{1000, 600}, {5000, 512}}, 1000, 88, false},
        {"the range after a jump counts", {{1000, 600}, {5000, 512}}, 5000, 512, true},
        {"a stream's check, then reads from its end on", {{1000, 600}, {1088, 4096}}, 1000, 88, true},
        {"reads that touch extend the run", {{0, 4096}, {4096, 4096}, {8192, 4096}}, 2000, 8000, true},
        {"what a scan has not reached", {{0, 4096}, {4096, 4096}, {8192, 4096}}, 12288, 4096, false},
    };
    for (const AvailabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        LoadAvailability availability(stop.get_token());
        for (const auto& [offset, size] : c.granted) EXPECT_TRUE(availability.isAvailable(offset, size));
        stop.request_stop();
        EXPECT_EQ(availability.isAvailable(c.offset, c.size), c.available);
    }
}

TEST(LoadAvailability, EverythingBeforeAStopAndOnlyAFewReadsAfterIt) {
    std::stop_source stop;
    LoadAvailability availability(stop.get_token());
    EXPECT_TRUE(availability.isAvailable(0xFFFFFFFFull, 1));
    EXPECT_TRUE(availability.isAvailable(0, 0xFFFFFFFFull));
    stop.request_stop();
    int granted = 0;
    while (granted <= LoadAvailability::kReadsAfterStop && availability.isAvailable(4096, 512)) ++granted;
    EXPECT_EQ(granted, LoadAvailability::kReadsAfterStop);
}

// Stops the search right before this availability query of the load.
int stopAtQuery = 0;
std::stop_source* stopForQuery = nullptr;
int lastQuery = 0;

void stopBeforeQuery(int query) {
    lastQuery = query;
    if (query == stopAtQuery) stopForQuery->request_stop();
}

std::string withEachStreamLengthWrong(std::string pdf) {
    for (std::size_t at = pdf.find("/Length "); at != std::string::npos; at = pdf.find("/Length ", at + 1)) {
        for (std::size_t digit = at + 8; std::isdigit(static_cast<unsigned char>(pdf[digit])); ++digit) pdf[digit] = '9';
    }
    return pdf;
}

std::string withoutCrossReferences(std::string pdf) {
    return pdf.substr(0, pdf.rfind("startxref")) + "startxref\n0\n%%EOF\n";
}

// PDFium checks a stream's bytes are there before it reads them, and ends
// the process when that read then fails; a stop must never get between.
TEST_F(PdfTextTest, StopBeforeAnyReadOfALoadEndsItCleanly) {
    const std::string pdf = makePdf({{"Vertrag eins"}, {"Vertrag zwei"}, {"Vertrag drei"}});
    // Streams longer than PDFium's read buffer: their ends need reads of their own.
    const PdfPageLines filler(150, "Lorem ipsum dolor sit amet");
    PdfPageLines longPage = filler;
    longPage.push_back("Vertrag");
    const std::string longPdf = makePdf({longPage, longPage, longPage});
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"well formed", pdf}, Case{"stream lengths wrong", withEachStreamLengthWrong(pdf)},
                          Case{"no cross-reference data", withoutCrossReferences(pdf)}, Case{"long streams", longPdf},
                          Case{"long streams, lengths wrong", withEachStreamLengthWrong(longPdf)}}) {
        SCOPED_TRACE(c.name);
        const fs::path path = write("stop.pdf", c.bytes);
        stopAtQuery = 0;
        testsupport::setAvailabilityProbe(stopBeforeQuery);
        const FileSearchResult whole = search(path, u"Vertrag");
        const int queries = lastQuery;
        EXPECT_FALSE(whole.unreadable);
        EXPECT_EQ(whole.hits, 3u);
        EXPECT_GT(queries, 3);

        for (stopAtQuery = 1; stopAtQuery <= queries; ++stopAtQuery) {
            std::stop_source stop;
            stopForQuery = &stop;
            search(path, u"Vertrag", stop.get_token());
            EXPECT_FALSE(isOpenHere(path)) << "stop before query " << stopAtQuery;
        }
    }
}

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
    std::ofstream writer(path, std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer);
    const FileSearchResult result = search(path, u"Vertrag");
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.hits, 1u);
#endif
}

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
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
extern "C" void FPDF_InitLibrary() {
    ++parvelo::libraryInits;
    reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "FPDF_InitLibrary"))();
}

extern "C" void FPDF_DestroyLibrary() {
    ++parvelo::libraryDestroys;
    reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "FPDF_DestroyLibrary"))();
}
#endif
