// PDFium's own cost against the whole per-file search, over one folder:
//   pdf_bench FOLDER [TERM] [ROUNDS]
// (a) loads every document, page and text page and reads every character
// through the same block reader; (b) runs searchPdfFile with TERM.
// Each file is read by both in turn; the best round of each counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "bench/raw_pdfium_loop.h"
#include "search/pdf_text.h"
#include "search/search_term.h"
#include "search/text.h"
#include "search/text_platform.h"

namespace {

using namespace parvelo;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pdf_bench FOLDER [TERM] [ROUNDS]\n");
        return 2;
    }
    const std::string termText = argc > 2 ? argv[2] : "Vertrag";
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::vector<std::u16string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") paths.push_back(entry.path().u16string());
    }
    std::sort(paths.begin(), paths.end());
    const SearchTerm term = compileSearchTerm(
        toUpperInvariant(normalizeWhitespace(std::filesystem::path(termText).u16string())));

    const PdfLibraryScope library;
    bench::RawPdfiumTotals raw;
    std::uint64_t hits = 0;
    std::uint64_t unreadable = 0;
    double bestRaw = 1e300;
    double bestSearch = 1e300;
    for (int round = 0; round < rounds; ++round) {
        raw = {};
        hits = 0;
        unreadable = 0;
        Clock::duration rawTime{};
        Clock::duration searchTime{};
        // File by file, in alternating order, so that a change in the machine's
        // load meets both sides alike.
        for (std::size_t i = 0; i < paths.size(); ++i) {
            for (int side = 0; side < 2; ++side) {
                const Clock::time_point start = Clock::now();
                if ((side + i) % 2 == 0) {
                    bench::readWithRawPdfium(paths[i], raw);
                    rawTime += Clock::now() - start;
                } else {
                    const FileSearchResult result = searchPdfFile(paths[i], term, std::stop_token{});
                    searchTime += Clock::now() - start;
                    hits += result.hits;
                    unreadable += result.unreadable ? 1 : 0;
                }
            }
        }
        bestRaw = std::min(bestRaw, seconds(rawTime));
        bestSearch = std::min(bestSearch, seconds(searchTime));
    }

    const double pages = static_cast<double>(raw.pages);
    std::printf("%zu files, %.0f pages, %llu characters, %llu unreadable, %llu hits of \"%s\", best of %d rounds\n",
                paths.size(), pages, static_cast<unsigned long long>(raw.characters),
                static_cast<unsigned long long>(unreadable), static_cast<unsigned long long>(hits), termText.c_str(),
                rounds);
    std::printf("(a) raw PDFium loop  %8.3f s  %10.0f pages/s\n", bestRaw, pages / bestRaw);
    std::printf("(b) searchPdfFile    %8.3f s  %10.0f pages/s\n", bestSearch, pages / bestSearch);
    std::printf("time ratio (b)/(a)   %8.3f\n", bestSearch / bestRaw);
    return 0;
}
