// A small PDF writer for test fixtures: pages of text lines in a standard
// font, so tests make exactly the documents they need.
#pragma once

#include <filesystem>
#include <string>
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

// Bytes to a file, replacing it.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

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
