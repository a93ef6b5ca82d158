// A small PDF writer for test fixtures: pages of text lines in a standard
// font, so tests make exactly the documents they need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace parvelo::testsupport {

// One page: its text lines, UTF-8. Every character must exist in
// WinAnsiEncoding (ASCII and U+00A0..U+00FF, the soft hyphen included).
using PdfPageLines = std::vector<std::string>;

// A complete, valid PDF with one page per entry (an empty list gives a
// document with no pages).
std::string makePdf(const std::vector<PdfPageLines>& pages);

// Raw page content streams instead of text lines, for fixtures that need
// their own operators; fontExtra is added to the font dictionary (e.g. a
// /ToUnicode reference) and extraObjects are appended as objects 4, 5, …
std::string makePdfFromContents(const std::vector<std::string>& contents,
                                const std::string& fontExtra = {},
                                const std::vector<std::string>& extraObjects = {});

// A /ToUnicode CMap stream object for makePdfFromContents' extraObjects:
// each one-byte character code maps to the given UTF-16 text.
std::string makeToUnicodeCMap(const std::vector<std::pair<unsigned char, std::u16string>>& map);

// A PDF split for a file of exactly fileSize bytes: head goes at offset 0,
// tail (cross-reference table and trailer) ends the file, zeros between.
struct SplitPdf {
    std::string head;
    std::string tail;
};
SplitPdf makeSplitPdf(const std::vector<PdfPageLines>& pages, std::uint64_t fileSize);

// Bytes to a file, replacing it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// A file's bytes; empty when it cannot be read.
std::string readBytes(const std::filesystem::path& path);

// A file of size bytes with head at its start and tail at its end, the rest
// left as a hole. False when the file system allocated the hole (the file
// is then removed again), so a test can skip rather than fill the disk.
bool writeSparseFile(const std::filesystem::path& path, std::uint64_t size, const std::string& head,
                     const std::string& tail);

// Cuts a file to length bytes, also while this process holds it open for
// reading (as another program would).
void shrinkFile(const std::filesystem::path& path, std::uint64_t length);

// A committed fixture file (tests/support/fixtures/name).
std::filesystem::path fixturePath(const std::string& name);

// A fresh, empty folder below the system's temporary folder, removed
// with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::u16string u16() const { return path_.u16string(); }

private:
    std::filesystem::path path_;
};

}  // namespace parvelo::testsupport
