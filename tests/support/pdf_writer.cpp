#include "tests/support/pdf_writer.h"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace parvelo::testsupport {
namespace {

// UTF-8 to WinAnsi bytes, escaped for a PDF literal string.
std::string pdfLiteral(const std::string& utf8) {
    std::string out = "(";
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = 0;
        if (c < 0x80) {
            code = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            throw std::invalid_argument("pdf_writer: character outside WinAnsi");
        }
        if (code > 0xFF || (code >= 0x80 && code < 0xA0)) {
            throw std::invalid_argument("pdf_writer: character outside WinAnsi");
        }
        if (code == '(' || code == ')' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", code);
            out += buffer;
        }
    }
    out += ')';
    return out;
}

std::string linesToContent(const PdfPageLines& lines) {
    std::string content = "BT /F1 12 Tf 16 TL 72 720 Td\n";
    for (const std::string& line : lines) {
        content += pdfLiteral(line) + " Tj T*\n";
    }
    content += "ET\n";
    return content;
}

}  // namespace

std::string makePdfFromContents(const std::vector<std::string>& contents, const std::string& fontExtra,
                                const std::vector<std::string>& extraObjects) {
    // Objects: 1 catalog, 2 page tree, 3 font, 4.. extra objects, then page + content pairs.
    const std::size_t firstPage = 4 + extraObjects.size();
    std::vector<std::string> objects;
    std::string kids;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        kids += std::to_string(firstPage + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding " +
                      fontExtra + ">>");
    for (const std::string& extra : extraObjects) objects.push_back(extra);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents " + std::to_string(firstPage + 2 * i + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(contents[i].size()) + " >>\nstream\n" + contents[i] +
                          "\nendstream");
    }

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string makePdf(const std::vector<PdfPageLines>& pages) {
    std::vector<std::string> contents;
    for (const PdfPageLines& lines : pages) contents.push_back(linesToContent(lines));
    return makePdfFromContents(contents);
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("pdf_writer: cannot write " + path.string());
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("parvelo-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace parvelo::testsupport
