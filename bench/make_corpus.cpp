// Writes a corpus of varied multi-page PDFs for the benches:
//   make_corpus FOLDER [FILES]
// The same arguments always give the same files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/pdf_writer.h"

namespace {

using parvelo::testsupport::PdfPageLines;

// German office vocabulary, some words with umlauts, ß and soft hyphens.
const std::vector<std::string> kWords = {
    "Vertrag", "Rechnung", "Angebot", "Lieferung", "Kunde", "Betrag", "Zahlung", "Frist", "gem\xC3\xA4\xC3\x9F",
    "\xC3\xBC" "ber", "Gr\xC3\xB6\xC3\x9F" "e", "M\xC3\xA4rz", "und", "oder", "der", "die", "das", "mit", "f\xC3\xBCr",
    "Vereinbarung", "Bestellung", "Auftrag", "Summe", "netto", "brutto", "Steuer", "Konto", "Datum", "Seite",
    "Anlage", "Pr\xC3\xBC" "fung", "\xC3\x84nderung", "Ger\xC3\xA4t", "Wartung", "Ersatz\xC2\xAD" "teil", "map-1969",
    "Projekt", "Bericht", "Protokoll", "Sitzung", "Beschluss", "Haushalt", "Ma\xC3\x9Fnahme", "Stra\xC3\x9F" "e",
    "K\xC3\xB6ln", "M\xC3\xBCnchen", "D\xC3\xBCsseldorf", "2024", "12.345,67", "Nr.", "ABC-123", "\xC2\xA7",
};

std::string line(std::mt19937& random, int words) {
    std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) text += random() % 11 == 0 ? "   " : " ";
        text += kWords[pick(random)];
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_corpus FOLDER [FILES]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const int files = argc > 2 ? std::atoi(argv[2]) : 300;
    std::mt19937 random(20241216);
    std::uint64_t bytes = 0;
    std::uint64_t pages = 0;
    for (int file = 0; file < files; ++file) {
        // Mostly short documents, some long ones; a few pages without text.
        const int pageCount = file % 10 == 0 ? 80 + static_cast<int>(random() % 120) : 1 + static_cast<int>(random() % 30);
        const int density = 10 + static_cast<int>(random() % 40);
        std::vector<PdfPageLines> document;
        for (int page = 0; page < pageCount; ++page) {
            PdfPageLines lines;
            if (random() % 25 != 0) {
                for (int i = 0; i < density; ++i) lines.push_back(line(random, 3 + static_cast<int>(random() % 9)));
            }
            document.push_back(std::move(lines));
        }
        const std::filesystem::path folder = root / ("ordner-" + std::to_string(file % 7));
        std::filesystem::create_directories(folder);
        const std::string pdf = parvelo::testsupport::makePdf(document);
        parvelo::testsupport::writeBytes(folder / ("dokument-" + std::to_string(file) + ".pdf"), pdf);
        bytes += pdf.size();
        pages += static_cast<std::uint64_t>(pageCount);
    }
    std::printf("%d files, %llu pages, %.1f MB in %s\n", files, static_cast<unsigned long long>(pages), bytes / 1e6,
                root.string().c_str());
    return 0;
}
