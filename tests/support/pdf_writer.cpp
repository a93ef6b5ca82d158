#include "tests/support/pdf_writer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Objects: 1 catalog, 2 page tree, 3 font, 4.. extra objects, then page + content pairs.
std::vector<std::string> makeObjects(const std::vector<std::string>& contents, const std::string& fontExtra,
                                     const std::vector<std::string>& extraObjects) {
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
    return objects;
}

// The header and the objects; offsets receives where each object starts.
std::string objectsPart(const std::vector<std::string>& objects, std::vector<std::size_t>& offsets) {
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    return pdf;
}

// The cross-reference table, which starts at byte xref of the file, and the trailer.
std::string xrefPart(const std::vector<std::size_t>& offsets, std::uint64_t xref) {
    std::string part = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        part += entry;
    }
    part += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return part;
}

std::vector<std::string> linesToContents(const std::vector<PdfPageLines>& pages) {
    std::vector<std::string> contents;
    for (const PdfPageLines& lines : pages) contents.push_back(linesToContent(lines));
    return contents;
}

std::uint64_t allocatedBytes(const std::filesystem::path& path) {
#ifdef _WIN32
    // Wine's GetCompressedFileSizeW gives the plain size; the allocation is right on both.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return UINT64_MAX;
    FILE_STANDARD_INFO info{};
    const BOOL ok = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
    CloseHandle(file);
    return ok ? static_cast<std::uint64_t>(info.AllocationSize.QuadPart) : UINT64_MAX;
#else
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
#endif
}

}  // namespace

std::string makePdfFromContents(const std::vector<std::string>& contents, const std::string& fontExtra,
                                const std::vector<std::string>& extraObjects) {
    std::vector<std::size_t> offsets;
    std::string pdf = objectsPart(makeObjects(contents, fontExtra, extraObjects), offsets);
    pdf += xrefPart(offsets, pdf.size());
    return pdf;
}

std::string makeToUnicodeCMap(const std::vector<std::pair<unsigned char, std::u16string>>& map) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /ParveloTest def "
        "1 begincodespacerange <00> <FF> endcodespacerange\n" +
        std::to_string(map.size()) + " beginbfchar\n";
    for (const auto& [code, text] : map) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "<%02X> <", code);
        cmap += unit;
        for (char16_t c : text) {
            std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
            cmap += unit;
        }
        cmap += ">\n";
    }
    cmap += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    return "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream";
}

SplitPdf makeSplitPdf(const std::vector<PdfPageLines>& pages, std::uint64_t fileSize) {
    SplitPdf split;
    std::vector<std::size_t> offsets;
    split.head = objectsPart(makeObjects(linesToContents(pages), {}, {}), offsets);
    // The tail's length depends on the digits of its own offset; two rounds settle it.
    for (int round = 0; round < 3; ++round) {
        split.tail = xrefPart(offsets, fileSize - split.tail.size());
    }
    if (split.head.size() + split.tail.size() > fileSize) throw std::invalid_argument("pdf_writer: file too small");
    return split;
}

std::string makePdf(const std::vector<PdfPageLines>& pages) { return makePdfFromContents(linesToContents(pages)); }

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("pdf_writer: cannot write " + path.string());
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeSparseFile(const std::filesystem::path& path, std::uint64_t size, const std::string& head,
                     const std::string& tail) {
    writeBytes(path, head);
#ifdef _WIN32
    // NTFS fills a gap with zeros unless the file is marked sparse first.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD ignored = 0;
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        CloseHandle(file);
    }
#endif
    std::filesystem::resize_file(path, size);
    constexpr std::uint64_t kSlack = 64u << 20;
    if (allocatedBytes(path) > head.size() + kSlack) {
        std::filesystem::remove(path);
        return false;
    }
    {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(static_cast<std::streamoff>(size - tail.size()));
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        if (!out) throw std::runtime_error("pdf_writer: cannot write " + path.string());
    }
    if (std::filesystem::file_size(path) != size || allocatedBytes(path) > head.size() + tail.size() + kSlack) {
        std::filesystem::remove(path);
        return false;
    }
    return true;
}

void shrinkFile(const std::filesystem::path& path, std::uint64_t length) {
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    const bool cut = file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
#else
    const bool cut = ::truncate(path.c_str(), static_cast<off_t>(length)) == 0;
#endif
    if (!cut) throw std::runtime_error("pdf_writer: cannot cut " + path.string());
}

std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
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
