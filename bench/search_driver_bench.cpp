// Runs one whole search the way the window does (a worker thread, polled
// every 125 ms) and prints the final counters, the sorted hits, the time and
// the peak memory. With --raw it also times a bare PDFium loop over the same
// files and prints the ratio. It can also make the trees it measures.
//
//   search_driver_bench FOLDER TERM [--no-subfolders] [--pattern P] [--raw] [--no-hits]
//   search_driver_bench --make-flat FOLDER COUNT [HIT_EVERY]
//   search_driver_bench --make-deep FOLDER DEPTH
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include "bench/raw_pdfium_loop.h"
#include "search/file_pattern.h"
#include "search/hit_order.h"
#include "search/pdf_text.h"
#include "search/progress.h"
#include "search/search_routine.h"
#include "search/text.h"
#include "search/text_platform.h"
#include "tests/support/deep_chain.h"
#include "tests/support/pdf_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string utf8(const std::u16string& text) {
    try {
        const std::u8string bytes = fs::path(text).u8string();
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return "(a name that is not valid UTF-16)";
    }
}

double peakResidentMegabytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Small PDFs in folders of 500; every hitEvery-th one holds "needle".
int makeFlat(const fs::path& folder, int count, int hitEvery) {
    for (int i = 0; i < count; ++i) {
        const fs::path group = folder / std::string("g").append(std::to_string(i / 500));
        if (i % 500 == 0) fs::create_directories(group);
        std::vector<std::string> lines{std::string("Report number ").append(std::to_string(i)),
                                       "Some ordinary text on a small page."};
        if (hitEvery > 0 && i % hitEvery == 0) lines.push_back("It mentions the needle once.");
        parvelo::testsupport::writeBytes(group / std::string("doc").append(std::to_string(i)).append(".pdf"),
                                         parvelo::testsupport::makePdf({lines}));
    }
    std::printf("made %d PDFs in %s\n", count, folder.string().c_str());
    return 0;
}

// A chain of folders named "a" with a PDF at its bottom.
int makeDeep(const fs::path& folder, int depth) {
    fs::create_directories(folder);
    const int made = parvelo::testsupport::makeDeepChain(
        folder, depth, parvelo::testsupport::makePdf({{"the needle at the bottom"}}));
    std::printf("made a chain %d folders deep in %s\n", made, folder.string().c_str());
    return 0;
}

std::vector<fs::path> listPdfFiles(const fs::path& folder, bool includeSubfolders) {
    std::vector<fs::path> files;
    std::error_code error;
    auto consider = [&files](const fs::directory_entry& entry) {
        std::error_code ignored;
        const std::u16string extension = entry.path().extension().u16string();
        if (parvelo::toUpperInvariant(extension) == u".PDF" && entry.is_regular_file(ignored)) {
            files.push_back(entry.path());
        }
    };
    if (includeSubfolders) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            consider(*it);
        }
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) consider(*it);
    }
    return files;
}

// The raw loop over the same files, PDFium initialised around it.
double rawLoopSeconds(const std::vector<fs::path>& files, unsigned long long& characters) {
    const Clock::time_point start = Clock::now();
    parvelo::bench::RawPdfiumTotals totals;
    {
        const parvelo::PdfLibraryScope library;
        for (const fs::path& path : files) parvelo::bench::readWithRawPdfium(path.u16string(), totals);
    }
    characters = totals.characters;
    return secondsSince(start);
}

struct Options {
    parvelo::SearchRequest request;
    bool raw = false;
    bool printHits = true;
};

int runDriver(const Options& options) {
    std::vector<fs::path> files;
    if (options.raw) {
        files = listPdfFiles(fs::path(options.request.folder), options.request.includeSubfolders);
        unsigned long long characters = 0;
        rawLoopSeconds(files, characters);  // warms the file cache for both runs
    }

    parvelo::SearchProgress progress;
    parvelo::resetProgress(progress);
    std::atomic<double> workerSeconds{0};
    const Clock::time_point start = Clock::now();
    std::jthread worker(
        [&workerSeconds, start](std::stop_token stop, parvelo::SearchClosure closure) {
            parvelo::searchThreadMain(std::move(stop), std::move(closure));
            workerSeconds = secondsSince(start);
        },
        parvelo::SearchClosure{progress, options.request});
    parvelo::SearchStatus shown;
    std::vector<parvelo::SearchHit> results;
    int polls = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(125));
        std::vector<parvelo::SearchHit> batch;
        parvelo::takeProgress(progress, shown, batch);
        ++polls;
        for (parvelo::SearchHit& hit : batch) results.push_back(std::move(hit));
    } while (!shown.counters.finished);
    worker.join();
    parvelo::sortHits(results);
    const double wallSeconds = secondsSince(start);

    if (options.printHits) {
        for (const parvelo::SearchHit& hit : results) {
            std::printf("%s\t%s\n", utf8(hit.hitsText).c_str(), utf8(hit.path).c_str());
        }
    }
    const parvelo::SearchCounters& c = shown.counters;
    std::printf("searched %llu, found %llu, occurrences %llu, unreadable %llu, without text %llu, "
                "access errors %llu, finished %d, cancelled %d\n",
                static_cast<unsigned long long>(c.pdfFilesSearched), static_cast<unsigned long long>(c.filesFound),
                static_cast<unsigned long long>(c.occurrencesFound),
                static_cast<unsigned long long>(c.unreadablePdfFiles),
                static_cast<unsigned long long>(c.pdfFilesWithoutText),
                static_cast<unsigned long long>(c.accessErrors), c.finished, c.cancelled);
    if (!shown.message.empty()) std::printf("message: %s\n", utf8(shown.message).c_str());
    std::printf("wall %.3f s (worker done after %.3f s, %d polls), peak resident %.1f MiB\n", wallSeconds,
                workerSeconds.load(), polls, peakResidentMegabytes());

    if (options.raw) {
        unsigned long long characters = 0;
        const double rawSeconds = rawLoopSeconds(files, characters);
        std::printf("raw PDFium loop over %zu files (%llu characters): %.3f s; search/raw = %.3f\n", files.size(),
                    characters, rawSeconds, rawSeconds > 0 ? workerSeconds.load() / rawSeconds : 0.0);
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: search_driver_bench FOLDER TERM [--no-subfolders] [--pattern P] [--raw] [--no-hits]\n"
                 "       search_driver_bench --make-flat FOLDER COUNT [HIT_EVERY]\n"
                 "       search_driver_bench --make-deep FOLDER DEPTH\n");
    return 2;
}

std::u16string widen(const char* text) {
    return fs::path(text).u16string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string first = argv[1];
    if (first == "--make-flat" && argc >= 4) {
        return makeFlat(argv[2], std::atoi(argv[3]), argc >= 5 ? std::atoi(argv[4]) : 1);
    }
    if (first == "--make-deep" && argc >= 4) return makeDeep(argv[2], std::atoi(argv[3]));

    Options options;
    options.request.folder = fs::absolute(fs::path(argv[1])).u16string();
    options.request.term = parvelo::normalizeWhitespace(widen(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--no-subfolders") {
            options.request.includeSubfolders = false;
        } else if (option == "--pattern" && i + 1 < argc) {
            options.request.filePattern = parvelo::toUpperInvariant(parvelo::cleanFilePattern(widen(argv[++i])));
        } else if (option == "--raw") {
            options.raw = true;
        } else if (option == "--no-hits") {
            options.printHits = false;
        } else {
            return usage();
        }
    }
    return runDriver(options);
}
