// Hunts for searches that end the process: damaged PDFs whose search is
// stopped at a random moment, and PDFs that a writer cuts, rewrites and
// extends while they are searched. Not a test; run it before calling work on
// loading PDFs done, natively under the sanitizers too. It prints what it
// did; a fatal search ends it before its summary.
//
//   load_stress --make-damaged SOURCE OUT [FILES] [SEED]
//       cut copies and mutants of FILES PDFs found below SOURCE, each in a
//       folder of its own below OUT
//   load_stress --stops FOLDER [SEARCHES] [MAX_DELAY_US] [SEED]
//       searches of a random one of those folders, each stopped 0 to
//       MAX_DELAY_US microseconds after its start
//   load_stress --shrinking SOURCE WORK [SEARCHES] [SEED]
//       copies up to 16 PDFs from SOURCE into WORK and searches WORK while a
//       writer thread cuts, rewrites in place and extends those files
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/progress.h"
#include "search/records.h"
#include "search/search_routine.h"
#include "search/text.h"
#include "tests/support/pdf_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using parvelo::testsupport::readBytes;
using parvelo::testsupport::shrinkFile;
using parvelo::testsupport::writeBytes;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<fs::path> pdfFilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The damaged copies of one PDF: cut downloads of several lengths, and
// mutants with bytes overwritten, a block zeroed, a block taken out, and
// every cross-reference keyword spoilt.
std::vector<std::string> damagedCopies(const std::string& pdf, std::mt19937& random) {
    std::vector<std::string> copies;
    for (const double kept : {0.02, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99}) {
        copies.push_back(pdf.substr(0, std::max<std::size_t>(1, static_cast<std::size_t>(pdf.size() * kept))));
    }
    auto at = [&random](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    std::string overwritten = pdf;
    for (int i = 0; i < 32; ++i) overwritten[at(pdf.size())] = static_cast<char>(random());
    copies.push_back(overwritten);
    std::string zeroed = pdf;
    const std::size_t zeroFrom = at(pdf.size());
    std::fill(zeroed.begin() + zeroFrom, zeroed.begin() + std::min(pdf.size(), zeroFrom + 4096), '\0');
    copies.push_back(zeroed);
    std::string holed = pdf;
    const std::size_t holeFrom = at(pdf.size());
    holed.erase(holeFrom, std::min<std::size_t>(4096, pdf.size() - holeFrom));
    copies.push_back(holed);
    std::string spoilt = pdf;
    for (std::size_t xref = spoilt.find("xref"); xref != std::string::npos; xref = spoilt.find("xref", xref + 4)) {
        spoilt[xref + 1] = 'X';
    }
    copies.push_back(spoilt);
    return copies;
}

int makeDamaged(const fs::path& source, const fs::path& out, std::size_t files, unsigned seed) {
    const std::vector<fs::path> all = pdfFilesBelow(source);
    if (all.empty()) {
        std::fprintf(stderr, "no PDF files below %s\n", source.string().c_str());
        return 1;
    }
    std::mt19937 random(seed);
    const std::size_t step = std::max<std::size_t>(1, all.size() / std::max<std::size_t>(1, files));
    std::size_t used = 0;
    int made = 0;
    for (std::size_t i = 0; i < all.size() && used < files; i += step) {
        const std::string pdf = readBytes(all[i]);
        if (pdf.empty()) continue;
        ++used;
        for (const std::string& copy : damagedCopies(pdf, random)) {
            const fs::path folder = out / std::to_string(made++);
            fs::create_directories(folder);
            writeBytes(folder / all[i].filename(), copy);
        }
    }
    std::printf("made %d damaged PDFs from %zu of %zu files below %s\n", made, used, all.size(),
                source.string().c_str());
    return 0;
}

parvelo::SearchRequest requestFor(const fs::path& folder) {
    parvelo::SearchRequest request;
    request.folder = fs::absolute(folder).u16string();
    request.term = parvelo::normalizeWhitespace(u"the");
    return request;
}

int stops(const fs::path& folder, int searches, int maxDelayMicroseconds, unsigned seed) {
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    if (folders.empty()) {
        std::fprintf(stderr, "no folders in %s (make them with --make-damaged)\n", folder.string().c_str());
        return 1;
    }
    std::mt19937 random(seed);
    std::vector<double> stopToEnd;
    int cancelled = 0;
    for (int search = 0; search < searches; ++search) {
        const fs::path& chosen = folders[std::uniform_int_distribution<std::size_t>(0, folders.size() - 1)(random)];
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxDelayMicroseconds)(random));
        parvelo::SearchProgress progress;
        const parvelo::SearchRequest request = requestFor(chosen);
        std::jthread worker([&](std::stop_token stop) { parvelo::runSearch(request, progress, stop); });
        std::this_thread::sleep_for(delay);
        const Clock::time_point stoppedAt = Clock::now();
        worker.request_stop();
        worker.join();
        stopToEnd.push_back(millisecondsSince(stoppedAt));
        std::lock_guard lock(progress.mutex);
        if (progress.status.counters.cancelled) ++cancelled;
        if (!progress.status.counters.finished) {
            std::printf("a search of %s did not finish\n", chosen.string().c_str());
            return 1;
        }
    }
    std::sort(stopToEnd.begin(), stopToEnd.end());
    std::printf("%d stopped searches over %zu damaged PDFs, none fatal; %d ended cancelled, the rest had ended "
                "before the stop\n",
                searches, folders.size(), cancelled);
    std::printf("stop to finished: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                stopToEnd[stopToEnd.size() / 2], stopToEnd[stopToEnd.size() * 99 / 100], stopToEnd.back());
    return 0;
}

// Changes the files under a search the ways other programs do: cut them,
// cut them and write them anew, write them over in place in 64 KiB pieces,
// extend them; each file gets its own bytes back afterwards.
void keepChanging(const std::vector<fs::path>& files, const std::vector<std::string>& originals,
                  const std::atomic<bool>& done, unsigned seed, int& changes) {
    std::mt19937 random(seed);
    auto pause = [&random] { std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000)); };
    auto hold = [&random] { std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000)); };
    auto writeInPieces = [&pause](const fs::path& path, const std::string& bytes) {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        for (std::size_t at = 0; at < bytes.size() && out; at += 65536) {
            out.seekp(static_cast<std::streamoff>(at));
            out.write(bytes.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(65536, bytes.size() - at)));
            out.flush();
            pause();
        }
    };
    while (!done) {
        const std::size_t i = random() % files.size();
        const fs::path& path = files[i];
        const std::string& original = originals[i];
        try {
            switch (random() % 4) {
            case 0:  // cut, then restored
                shrinkFile(path, random() % original.size());
                hold();
                writeInPieces(path, original);
                break;
            case 1:  // cut to nothing and written anew, as a save does
                shrinkFile(path, 0);
                writeInPieces(path, original);
                break;
            case 2:  // written over in place with the same bytes
                writeInPieces(path, original);
                break;
            default:  // extended, then cut back
                {
                    std::ofstream out(path, std::ios::binary | std::ios::app);
                    out << std::string(65536, '\0');
                }
                pause();
                shrinkFile(path, original.size());
                break;
            }
            ++changes;
        } catch (const std::exception&) {
            // The file was busy in a way this platform refuses; try another.
        }
    }
}

int shrinking(const fs::path& source, const fs::path& work, int searches, unsigned seed) {
    std::vector<fs::path> all = pdfFilesBelow(source);
    std::mt19937 random(seed);
    std::shuffle(all.begin(), all.end(), random);
    fs::create_directories(work);
    std::vector<fs::path> files;
    std::vector<std::string> originals;
    for (const fs::path& path : all) {
        if (files.size() == 16) break;
        std::string bytes = readBytes(path);
        if (bytes.size() < 4096) continue;
        files.push_back(work / (std::to_string(files.size()) + ".pdf"));
        writeBytes(files.back(), bytes);
        originals.push_back(std::move(bytes));
    }
    if (files.empty()) {
        std::fprintf(stderr, "no PDF files below %s\n", source.string().c_str());
        return 1;
    }
    std::atomic<bool> done{false};
    int changes = 0;
    std::thread writer(keepChanging, std::cref(files), std::cref(originals), std::cref(done), seed + 1,
                       std::ref(changes));
    std::uint64_t unreadable = 0;
    std::uint64_t searched = 0;
    const Clock::time_point start = Clock::now();
    for (int search = 0; search < searches; ++search) {
        parvelo::SearchProgress progress;
        parvelo::runSearch(requestFor(work), progress, std::stop_source().get_token());
        std::lock_guard lock(progress.mutex);
        unreadable += progress.status.counters.unreadablePdfFiles;
        searched += progress.status.counters.pdfFilesSearched;
    }
    done = true;
    writer.join();
    std::printf("%d searches of %zu PDFs under %d changes by the writer, none fatal, in %.1f s: %llu files "
                "searched, %llu unreadable\n",
                searches, files.size(), changes, millisecondsSince(start) / 1000,
                static_cast<unsigned long long>(searched), static_cast<unsigned long long>(unreadable));
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: load_stress --make-damaged SOURCE OUT [FILES] [SEED]\n"
                 "       load_stress --stops FOLDER [SEARCHES] [MAX_DELAY_US] [SEED]\n"
                 "       load_stress --shrinking SOURCE WORK [SEARCHES] [SEED]\n");
    return 2;
}

int argument(int argc, char** argv, int index, int fallback) {
    return index < argc ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    if (mode == "--make-damaged" && argc >= 4) {
        return makeDamaged(argv[2], argv[3], static_cast<std::size_t>(argument(argc, argv, 4, 80)),
                           static_cast<unsigned>(argument(argc, argv, 5, 1)));
    }
    if (mode == "--stops") {
        return stops(argv[2], argument(argc, argv, 3, 2000), argument(argc, argv, 4, 5000),
                     static_cast<unsigned>(argument(argc, argv, 5, 1)));
    }
    if (mode == "--shrinking" && argc >= 4) {
        return shrinking(argv[2], argv[3], argument(argc, argv, 4, 100), static_cast<unsigned>(argument(argc, argv, 5, 1)));
    }
    return usage();
}
