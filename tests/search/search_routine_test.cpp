#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "search/folder_walk.h"
#include "search/pdf_text.h"
#include "search/progress.h"
#include "search/search_routine.h"
#include "tests/support/deep_chain.h"
#include "tests/support/load_probe.h"
#include "tests/support/page_text_probe.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/wine.h"

namespace parvelo {
namespace {

namespace fs = std::filesystem;
using testsupport::makePdf;
using testsupport::runningUnderWine;
using testsupport::TempDir;
using testsupport::writeBytes;

void writePdf(const fs::path& path, const std::vector<testsupport::PdfPageLines>& pages = {{"a needle here"}}) {
    writeBytes(path, makePdf(pages));
}

SearchRequest makeRequest(std::u16string folder, bool includeSubfolders = true, std::u16string filePattern = {}) {
    SearchRequest request;
    request.folder = std::move(folder);
    request.term = u"needle";
    request.filePattern = std::move(filePattern);
    request.includeSubfolders = includeSubfolders;
    return request;
}

struct Outcome {
    SearchStatus status;
    std::vector<SearchHit> hits;  // in the order of publication
    std::vector<std::u16string> hitNames() const {
        std::vector<std::u16string> names;
        for (const SearchHit& hit : hits) names.push_back(hit.fileName);
        return names;
    }
};

// Polls the way the window does until the finished status arrives.
Outcome pollToEnd(SearchProgress& progress) {
    Outcome outcome;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::vector<SearchHit> batch;
        takeProgress(progress, outcome.status, batch);
        EXPECT_TRUE(outcome.status.counters.finished || !outcome.status.counters.cancelled);
        EXPECT_TRUE(outcome.status.counters.finished || outcome.status.message.empty());
        for (SearchHit& hit : batch) outcome.hits.push_back(std::move(hit));
    } while (!outcome.status.counters.finished);
    return outcome;
}

// One whole search on a worker thread that the window would start.
Outcome searchToEnd(SearchRequest request) {
    SearchProgress progress;
    resetProgress(progress);
    std::jthread worker(searchThreadMain, SearchClosure{progress, std::move(request)});
    Outcome outcome = pollToEnd(progress);
    worker.join();
    return outcome;
}

void expectCounters(const Outcome& outcome, const SearchCounters& expected) {
    EXPECT_EQ(outcome.status.counters.pdfFilesSearched, expected.pdfFilesSearched);
    EXPECT_EQ(outcome.status.counters.filesFound, expected.filesFound);
    EXPECT_EQ(outcome.status.counters.occurrencesFound, expected.occurrencesFound);
    EXPECT_EQ(outcome.status.counters.unreadablePdfFiles, expected.unreadablePdfFiles);
    EXPECT_EQ(outcome.status.counters.pdfFilesWithoutText, expected.pdfFilesWithoutText);
    EXPECT_EQ(outcome.status.counters.accessErrors, expected.accessErrors);
    EXPECT_EQ(outcome.status.counters.finished, expected.finished);
    EXPECT_EQ(outcome.status.counters.cancelled, expected.cancelled);
    EXPECT_EQ(outcome.hits.size(), outcome.status.counters.filesFound);
}

constexpr SearchCounters kFinishedEmpty{0, 0, 0, 0, 0, 0, true, false};

TEST(SearchRoutine, EmptyStartFolderEndsFinishedWithNothing) {
    TempDir dir;
    const Outcome outcome = searchToEnd(makeRequest(dir.u16()));
    expectCounters(outcome, kFinishedEmpty);
    EXPECT_TRUE(outcome.status.message.empty());
}

TEST(SearchRoutine, UnlistableStartFolderGivesTheMessage) {
    TempDir dir;
    fs::create_directory(dir.path() / "removed");
    fs::remove(dir.path() / "removed");
    writePdf(dir.path() / "plain.pdf");
    for (const fs::path& folder : {dir.path() / "removed", dir.path() / "plain.pdf"}) {
        const Outcome outcome = searchToEnd(makeRequest(folder.u16string()));
        expectCounters(outcome, SearchCounters{0, 0, 0, 0, 0, 1, true, false});
        EXPECT_EQ(outcome.status.message, kMessageFolderUnreadable);
    }
}

TEST(SearchRoutine, OnlyNamesWithThePdfExtensionAreCandidates) {
    TempDir dir;
    std::vector<std::string> names{"a.pdf", "B.PDF", "c.Pdf", ".pdf", "d.pdf.txt", "f.pd"};
    // Windows drops a trailing dot when it creates a file.
    if (!runningUnderWine()) names.push_back("e.pdf.");
    for (const std::string& name : names) writePdf(dir.path() / name);
    const Outcome outcome = searchToEnd(makeRequest(dir.u16()));
    expectCounters(outcome, SearchCounters{3, 3, 3, 0, 0, 0, true, false});
    auto found = outcome.hitNames();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::u16string>{u"B.PDF", u"a.pdf", u"c.Pdf"}));
}

TEST(SearchRoutine, CountsEachOutcomeOfAFileAndFillsTheHit) {
    TempDir dir;
    writePdf(dir.path() / "two.pdf", {{"needle"}, {"one more Needle"}});
    writePdf(dir.path() / "other.pdf", {{"haystack"}});
    writePdf(dir.path() / "blank.pdf", {{}});
    writePdf(dir.path() / "nopages.pdf", {});
    writeBytes(dir.path() / "broken.pdf", "not a PDF at all");
    writeBytes(dir.path() / "empty.pdf", "");
    fs::create_directory(dir.path() / "x.pdf");
    writePdf(dir.path() / "x.pdf" / "inner.pdf", {{"needle needle needle"}});

    // The start folder with a trailing separator stays as it is in every hit.
    const std::u16string folder = joinPath(dir.u16(), u"");
    const Outcome outcome = searchToEnd(makeRequest(folder));
    expectCounters(outcome, SearchCounters{5, 2, 5, 2, 2, 0, true, false});
    EXPECT_TRUE(outcome.status.message.empty());
    ASSERT_EQ(outcome.hits.size(), 2u);
    const SearchHit& top = outcome.hits[0];
    EXPECT_EQ(top.fileName, u"two.pdf");
    EXPECT_EQ(top.folder, folder);
    EXPECT_EQ(top.path, std::u16string(folder).append(u"two.pdf"));
    EXPECT_EQ(top.hits, 2u);
    EXPECT_EQ(top.hitsText, u"2");
    const SearchHit& inner = outcome.hits[1];
    EXPECT_EQ(inner.folder, joinPath(folder, u"x.pdf"));
    EXPECT_EQ(inner.path, joinPath(inner.folder, u"inner.pdf"));
    EXPECT_EQ(inner.hitsText, u"3");
}

TEST(SearchRoutine, NamesInAnyScriptOrNoEncodingAreSearched) {
    TempDir dir;
    writePdf(dir.path() / fs::path(u"Über\u00A0d\u00E9j\u00E0 \U0001F600.pdf"));
    fs::create_directory(dir.path() / fs::path(u"\u65E5\u672C"));
    writePdf(dir.path() / fs::path(u"\u65E5\u672C") / fs::path(u"\u6587\u66F8.PDF"));
    std::vector<std::u16string> expected{u"Über\u00A0d\u00E9j\u00E0 \U0001F600.pdf", u"\u6587\u66F8.PDF"};
#ifndef _WIN32
    // Bytes that are no UTF-8 come back as U+DC80..U+DCFF and still open.
    writePdf(dir.path() / "bad\xFF\xC3.pdf");
    expected.push_back(std::u16string(u"bad") + char16_t(0xDCFF) + char16_t(0xDCC3) + u".pdf");
#endif
    const Outcome outcome = searchToEnd(makeRequest(dir.u16()));
    EXPECT_EQ(outcome.status.counters.accessErrors, 0u);
    EXPECT_EQ(outcome.status.counters.unreadablePdfFiles, 0u);
    auto found = outcome.hitNames();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST(SearchRoutine, SubfoldersOffListsOnlyTheStartFolder) {
    TempDir dir;
    writePdf(dir.path() / "top.pdf");
    fs::create_directories(dir.path() / "sub" / "deeper");
    writePdf(dir.path() / "sub" / "below.pdf");
    writePdf(dir.path() / "sub" / "deeper" / "bottom.pdf");
    const Outcome off = searchToEnd(makeRequest(dir.u16(), false));
    expectCounters(off, SearchCounters{1, 1, 1, 0, 0, 0, true, false});
    EXPECT_EQ(off.hitNames(), std::vector<std::u16string>{u"top.pdf"});
    const Outcome on = searchToEnd(makeRequest(dir.u16(), true));
    expectCounters(on, SearchCounters{3, 3, 3, 0, 0, 0, true, false});
}

TEST(SearchRoutine, PatternSkipsOtherNamesWithoutCounting) {
    TempDir dir;
    writePdf(dir.path() / "Dokument.pdf");
    writePdf(dir.path() / "MeinDok.pdf");
    writeBytes(dir.path() / "Dok-kaputt.txt", "x");
    const Outcome outcome = searchToEnd(makeRequest(dir.u16(), true, u"DOK*"));
    expectCounters(outcome, SearchCounters{1, 1, 1, 0, 0, 0, true, false});
    EXPECT_EQ(outcome.hitNames(), std::vector<std::u16string>{u"Dokument.pdf"});
}

// Files of a folder in listing order, then its subfolders last-listed first.
void expectedOrder(const fs::path& folder, std::vector<std::u16string>& names) {
    std::vector<fs::path> subfolders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory()) {
            subfolders.push_back(entry.path());
        } else {
            names.push_back(entry.path().filename().u16string());
        }
    }
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) expectedOrder(*it, names);
}

TEST(SearchRoutine, WalksDepthFirstWithSubfoldersInReverseListingOrder) {
    TempDir dir;
    for (const char* folder : {"B/B1", "B/B2", "C", "D/D1/D11"}) fs::create_directories(dir.path() / folder);
    for (const char* file : {"a1.pdf", "a2.pdf", "a3.pdf", "B/b.pdf", "B/B1/b1.pdf", "B/B2/b2.pdf", "C/c.pdf",
                             "D/d.pdf", "D/D1/D11/d11.pdf"}) {
        writePdf(dir.path() / fs::path(file));
    }
    std::vector<std::u16string> expected;
    expectedOrder(dir.path(), expected);
    const Outcome outcome = searchToEnd(makeRequest(dir.u16()));
    EXPECT_EQ(outcome.hitNames(), expected);
}

#ifdef _WIN32
bool isListed(const fs::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#endif

// Symbolic links made for one test and removed before their targets go.
// Under Wine they are Linux links, which Wine shows as reparse points (its
// CreateSymbolicLinkW does nothing) and cannot remove itself.
class Links {
public:
    Links() = default;
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;
    ~Links() {
        for (const fs::path& link : links_) {
#ifdef _WIN32
            if (runningUnderWine()) {
                testsupport::runHostProgram(testsupport::hostCommand(L"/bin/rm -f", {link}),
                                            [&link] { return !isListed(link); });
                continue;
            }
#endif
            std::error_code ignored;
            fs::remove(link, ignored);
        }
    }

    // False where this platform cannot make one here.
    bool make(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
        bool made = false;
        if (runningUnderWine()) {
            made = testsupport::runHostProgram(testsupport::hostCommand(L"/bin/ln -s", {target, link}),
                                               [&link] { return isListed(link); });
        } else {
            const DWORD flags = (fs::is_directory(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                                SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
            made = CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && isListed(link);
        }
#else
        const bool made = symlink(target.c_str(), link.c_str()) == 0;
#endif
        if (made) links_.push_back(link);
        return made;
    }

private:
    std::vector<fs::path> links_;
};

TEST(SearchRoutine, LinksToFoldersAreNeverEnteredAndBrokenLinksCount) {
    TempDir outside;
    TempDir dir;
    Links links;
    fs::create_directory(outside.path() / "folder");
    writePdf(outside.path() / "folder" / "hidden.pdf");
    writePdf(outside.path() / "target.pdf");
    const fs::path start = dir.path() / "start";
    fs::create_directory(start);
    if (!links.make(outside.path() / "folder", start / "linked") ||
        !links.make(outside.path() / "folder", start / "linked.pdf") ||
        !links.make(outside.path() / "target.pdf", start / "y.pdf")) {
        GTEST_SKIP() << "this platform cannot make symbolic links here";
    }
    // Wine leaves dangling links out of its listings, so they count only natively.
    const std::uint64_t brokenLinks = runningUnderWine() ? 0 : 2;
    if (brokenLinks > 0) {
        writePdf(outside.path() / "gone");
        ASSERT_TRUE(links.make(outside.path() / "gone", start / "gone.pdf"));
        ASSERT_TRUE(links.make(outside.path() / "gone", start / "gone.txt"));
        fs::remove(outside.path() / "gone");
    }

    for (const bool includeSubfolders : {true, false}) {
        SCOPED_TRACE(includeSubfolders);
        const Outcome outcome = searchToEnd(makeRequest(start.u16string(), includeSubfolders));
        expectCounters(outcome, SearchCounters{1, 1, 1, 0, 0, brokenLinks, true, false});
        ASSERT_EQ(outcome.hits.size(), 1u);
        EXPECT_EQ(outcome.hits[0].fileName, u"y.pdf");
        EXPECT_EQ(outcome.hits[0].path, joinPath(start.u16string(), u"y.pdf"));
    }
}

#ifndef _WIN32
// Runs search in a child process that has given up root, so that a denied
// listing is denied; the child reports its counters through a pipe.
SearchCounters searchAsUnprivileged(const SearchRequest& request) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (getuid() == 0 && setuid(65534) != 0) _exit(2);
        SearchProgress progress;
        std::stop_source source;
        runSearch(request, progress, source.get_token());
        const SearchCounters counters = progress.status.counters;
        const bool written = write(pipeEnds[1], &counters, sizeof counters) == sizeof counters;
        _exit(written && progress.status.message.empty() ? 0 : 3);
    }
    close(pipeEnds[1]);
    SearchCounters counters{};
    const bool read_ok = read(pipeEnds[0], &counters, sizeof counters) == sizeof counters;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(read_ok);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return counters;
}
#endif

TEST(SearchRoutine, UnreadableSubfolderCountsOneAccessError) {
#ifdef _WIN32
    GTEST_SKIP() << "a denied listing needs a Windows ACL; under Wine as root every folder can be listed";
#else
    TempDir dir;
    writePdf(dir.path() / "top.pdf");
    fs::create_directories(dir.path() / "closed");
    fs::create_directories(dir.path() / "open");
    writePdf(dir.path() / "closed" / "secret.pdf");
    writePdf(dir.path() / "open" / "visible.pdf");
    fs::permissions(dir.path() / "closed", fs::perms::none);
    const SearchCounters counters = searchAsUnprivileged(makeRequest(dir.u16()));
    fs::permissions(dir.path() / "closed", fs::perms::owner_all);
    EXPECT_EQ(counters, (SearchCounters{2, 2, 2, 0, 0, 1, true, false}));
#endif
}

// The page probe runs on the worker; these globals tell it what to do.
std::atomic<int> pageCalls{0};
std::atomic<int> pageCallToAct{0};
std::atomic<bool> stopAtPage{false};
std::atomic<bool> throwAtPage{false};
std::stop_source* pageStopSource = nullptr;

void actOnPage() {
    if (++pageCalls != pageCallToAct) return;
    if (stopAtPage) pageStopSource->request_stop();
    if (throwAtPage) throw std::bad_alloc();
}

class PageProbeTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::setPageTextProbe(nullptr); }
};

TEST_F(PageProbeTest, StopOrMemoryExhaustionDuringAFileKeepsWhatWasDone) {
    TempDir dir;
    writePdf(dir.path() / "first.pdf", {{"needle"}});
    fs::create_directory(dir.path() / "sub");
    writePdf(dir.path() / "sub" / "second.pdf", {{"needle"}, {"needle"}, {"needle"}});
    const struct {
        const char* what;
        bool stop;
        bool exhaust;
    } cases[] = {{"stop", true, false}, {"memory", false, true}, {"stop and memory", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::stop_source source;
        pageStopSource = &source;
        pageCalls = 0;
        pageCallToAct = 2;  // the first page of second.pdf: the start folder's files come first
        stopAtPage = c.stop;
        throwAtPage = c.exhaust;
        testsupport::setPageTextProbe(actOnPage);

        SearchProgress progress;
        resetProgress(progress);
        const SearchRequest request = makeRequest(dir.u16());
        std::jthread worker([&] { runSearch(request, progress, source.get_token()); });
        const Outcome outcome = pollToEnd(progress);
        worker.join();
        testsupport::setPageTextProbe(nullptr);

        expectCounters(outcome, SearchCounters{1, 1, 1, 0, 0, 0, true, c.stop});
        EXPECT_EQ(outcome.hitNames(), std::vector<std::u16string>{u"first.pdf"});
        EXPECT_EQ(outcome.status.message, c.exhaust ? kMessageUnexpectedError : u"");
        if (c.stop && !c.exhaust) {
            EXPECT_EQ(pageCalls, 2) << "no page after the stop";
        }
    }
    // The library was torn down on every path and starts again.
    const Outcome again = searchToEnd(makeRequest(dir.u16()));
    expectCounters(again, SearchCounters{2, 2, 4, 0, 0, 0, true, false});
}

TEST(SearchRoutine, StopBeforeTheStartEndsCancelledAtOnce) {
    TempDir dir;
    writePdf(dir.path() / "a.pdf");
    SearchProgress progress;
    std::stop_source source;
    source.request_stop();
    runSearch(makeRequest(dir.u16()), progress, source.get_token());
    std::lock_guard lock(progress.mutex);
    EXPECT_EQ(progress.status.counters, (SearchCounters{0, 0, 0, 0, 0, 0, true, true}));
    EXPECT_TRUE(progress.pendingHits.empty());
}

TEST(SearchRoutine, DeepTreesNeverExhaustTheStack) {
    struct Case {
        std::string name;
        int depth;
        bool beyondPathLimit;  // deeper than a path of 4,096 bytes reaches
    };
    // Natively a folder is opened through its parent, or by its path in
    // pieces, so neither depth nor path length has a limit. Wine resolves
    // every component of a long path on each call, so its walk grows with
    // the square of the depth: it gets a shallower tree, and the cases beyond
    // the path limit run natively only.
    const bool native = !runningUnderWine();
    const std::vector<Case> cases = native ? std::vector<Case>{{"a", 1800, false}, {"a", 10000, true}, {std::string(250, 'x'), 20, true}}
                                           : std::vector<Case>{{"a", 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.size() << "-character names, " << c.depth << " deep");
        TempDir dir;
        const int made = testsupport::makeDeepChain(dir.path(), c.depth, makePdf({{"a needle here"}}), c.name);
        ASSERT_EQ(made, c.depth);
        const Outcome outcome = searchToEnd(makeRequest(dir.u16()));
        testsupport::removeDeepChain(dir.path(), c.name);
        std::cout << "depth " << made << ": " << outcome.status.counters.pdfFilesSearched << " found, "
                  << outcome.status.counters.accessErrors << " access errors\n";
        EXPECT_TRUE(outcome.status.counters.finished);
        EXPECT_TRUE(outcome.status.message.empty());
        expectCounters(outcome, SearchCounters{1, 1, 1, 0, 0, 0, true, false});
        ASSERT_EQ(outcome.hits.size(), 1u);
        const std::size_t pathLength = (c.name.size() + 1) * static_cast<std::size_t>(made) + dir.u16().size();
        EXPECT_EQ(outcome.hits[0].folder.size(), pathLength);
        EXPECT_EQ(outcome.hits[0].path, joinPath(outcome.hits[0].folder, u"bottom.pdf"));
        EXPECT_EQ(outcome.hits[0].path.size() > 4096, c.beyondPathLimit);
    }
}

#ifndef _WIN32
// Far below the depth of the trees searched under it, yet room for what the
// test process holds open itself.
constexpr rlim_t kLoweredDescriptorLimit = 64;

// How a search in a child under the lowered limit ended.
enum ChildVerdict : int { kAllFoundInOrder = 0, kMissedOrFailed = 1, kFoundOutOfOrder = 2, kLimitNotSet = 3 };

// A found PDF as its name and the depth of its folder below the start folder.
using PdfAtDepth = std::pair<std::u16string, std::size_t>;

TEST(SearchRoutine, DeepTreesWithSiblingsSearchUnderALowDescriptorLimit) {
    // Every level of a chain holds a sibling folder, some with a PDF. Listed
    // before the chain's next folder, each sibling waits on the stack while
    // the walk goes down to the bottom; listed after it, each is searched
    // first. At five bytes a level, paths pass PATH_MAX some 800 levels down.
    const struct {
        const char* what;
        testsupport::SiblingPlace siblings;
    } cases[] = {
        {"siblings listed before the deeper folder", testsupport::SiblingPlace::listedBefore},
        {"siblings listed after the deeper folder", testsupport::SiblingPlace::listedAfter},
    };
    constexpr std::size_t kDepth = 2000;
    constexpr int kSiblingPdfEvery = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(testsupport::makeDeepChain(dir.path(), kDepth, makePdf({{"a needle here"}}), "deep",
                                             {c.siblings, kSiblingPdfEvery}),
                  static_cast<int>(kDepth));
        // The sibling of level k lies at depth k + 1. Listed after, the
        // siblings come top down and the bottom last; listed before, the reverse.
        std::vector<PdfAtDepth> expected;
        for (std::size_t level = 1; level < kDepth; ++level) {
            if ((kDepth - level) % kSiblingPdfEvery == 0) expected.emplace_back(u"sibling.pdf", level + 1);
        }
        expected.emplace_back(u"bottom.pdf", kDepth);
        if (c.siblings == testsupport::SiblingPlace::listedBefore) std::reverse(expected.begin(), expected.end());

        const pid_t child = fork();
        if (child == 0) {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = kLoweredDescriptorLimit;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(kLimitNotSet);
            SearchProgress progress;
            runSearch(makeRequest(dir.u16()), progress, std::stop_token{});
            const SearchCounters& counters = progress.status.counters;
            std::fprintf(stderr, "%llu of %zu PDFs found, %llu access errors\n",
                         static_cast<unsigned long long>(counters.filesFound), expected.size(),
                         static_cast<unsigned long long>(counters.accessErrors));
            if (counters.pdfFilesSearched != expected.size() || counters.filesFound != expected.size() ||
                counters.accessErrors != 0 || !progress.status.message.empty()) {
                _exit(kMissedOrFailed);
            }
            std::vector<PdfAtDepth> found;
            for (const SearchHit& hit : progress.pendingHits) {
                const std::u16string_view below = std::u16string_view(hit.folder).substr(dir.u16().size());
                found.emplace_back(hit.fileName, std::count(below.begin(), below.end(), u'/'));
            }
            _exit(found == expected ? kAllFoundInOrder : kFoundOutOfOrder);
        }
        ASSERT_NE(child, -1);
        int status = 0;
        const bool waited = waitpid(child, &status, 0) == child;
        testsupport::removeDeepChain(dir.path(), "deep");
        ASSERT_TRUE(waited);
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), kAllFoundInOrder);
    }
}
#endif


// A folder tree in memory that a SearchRun walks. Each folder lists names:
// "x/" is a subfolder, "x@/" a link to a folder, "?x" an entry whose type
// cannot be had, "!" the point where the listing breaks off, any other name
// a regular file; a file named .pdf holds one hit. Its clock moves only when
// the run takes an entry or reads a file. It logs what the run does: "[s" a
// listing opened, a name for each entry taken, "]" a listing closed, "Pn" a
// publication seen since the last look (n: the files searched it carried),
// "STOP" where it requests the stop.
struct TreeScript {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;  // the first is the start folder
    std::int64_t entryNanoseconds;  // each entry taken moves the clock this far
    std::int64_t readNanoseconds;   // and each file read this far
    std::string stopAt;  // "before:x" as the listing reaches x, "in:x" while x is read, "end:f" as f's listing ends
    std::string log;
    SearchCounters counters;
};

constexpr std::int64_t kMillisecond = 1'000'000;

// Put into the shared status by a test; any publication overwrites it.
constexpr char16_t kUnpublished[] = u"unpublished";

class ScriptedTree : public SearchSource {
public:
    ScriptedTree(const TreeScript& script, SearchProgress& progress)
        : script_(script), progress_(progress) {
        markUnpublished();
    }

    std::int64_t now = 7'000 * kMillisecond;
    std::stop_source stop;
    std::string log;

    ListingStep openListing(const PendingFolder& folder) override {
        look();
        const std::string name = narrow(folder.path);
        add(std::string("[").append(name));
        for (const auto& [path, entries] : script_.folders) {
            if (path == name) {
                folder_ = name;
                entries_ = &entries;
                index_ = 0;
                return step();
            }
        }
        return ListingStep::error;
    }

    ListingStep advanceListing() override {
        look();
        ++index_;
        return step();
    }

    FolderEntry currentEntry(const std::u16string& folder) override {
        const std::string& raw = (*entries_)[index_];
        std::string name = raw;
        EntryKind kind = EntryKind::regularFile;
        if (name.ends_with("@/")) {
            name.resize(name.size() - 2);
            kind = kLink;
        } else if (name.ends_with("/")) {
            name.pop_back();
            kind = EntryKind::directory;
        } else if (name.starts_with("?")) {
            kind = kUntyped;
        }
        add(name);
        now += script_.entryNanoseconds;
        const std::u16string wide(name.begin(), name.end());
        return FolderEntry{folder + u"/" + wide, wide, static_cast<std::uint32_t>(kind), nullptr};
    }

    void closeListing() noexcept override {
        look();
        add("]");
        entries_ = nullptr;
    }

    std::optional<EntryKind> entryKind(const FolderEntry& entry) override {
        const auto kind = static_cast<EntryKind>(entry.listingType);
        if (kind == kUntyped) return std::nullopt;
        return kind == kLink ? EntryKind::directory : kind;
    }

    bool isLink(const FolderEntry& entry) override { return static_cast<EntryKind>(entry.listingType) == kLink; }

    FileSearchResult searchFile(const FolderEntry& entry, const SearchTerm&, std::stop_token) override {
        now += script_.readNanoseconds;
        stopAt(std::string("in:").append(narrow(entry.name)));
        return FileSearchResult{false, true, 1};
    }

private:
    // Kinds beyond EntryKind's, carried in the entry's listing data.
    static constexpr auto kUntyped = static_cast<EntryKind>(100);
    static constexpr auto kLink = static_cast<EntryKind>(101);

    static std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

    ListingStep step() {
        if (index_ == entries_->size()) {
            stopAt(std::string("end:").append(folder_));
            return ListingStep::end;
        }
        if ((*entries_)[index_] == "!") return ListingStep::error;
        stopAt(std::string("before:").append((*entries_)[index_]));
        return ListingStep::entry;
    }

    void stopAt(const std::string& point) {
        if (point != script_.stopAt) return;
        add("STOP");
        stop.request_stop();
        // Any publication that still came would be due.
        now += 1'000 * kMillisecond;
    }

    void markUnpublished() { progress_.status.message = kUnpublished; }

    void look() {
        std::lock_guard lock(progress_.mutex);
        if (progress_.status.message == kUnpublished) return;
        add(std::string("P").append(std::to_string(progress_.status.counters.pdfFilesSearched)));
        markUnpublished();
    }

    void add(const std::string& token) {
        if (!log.empty()) log += ' ';
        log += token;
    }

    const TreeScript& script_;
    SearchProgress& progress_;
    std::string folder_;
    const std::vector<std::string>* entries_ = nullptr;
    std::size_t index_ = 0;
};

// Runs each script and compares the log, the final counters and the message.
void expectRuns(const std::vector<TreeScript>& scripts) {
    for (const TreeScript& script : scripts) {
        SCOPED_TRACE(script.what);
        SearchProgress progress;
        ScriptedTree tree(script, progress);
        const SearchRequest request = makeRequest(u"s");
        SearchRun(request, progress, tree.stop.get_token(), tree, [&tree] { return tree.now; }).run();

        EXPECT_EQ(tree.log, script.log);
        Outcome outcome;
        takeProgress(progress, outcome.status, outcome.hits);
        expectCounters(outcome, script.counters);
        EXPECT_TRUE(outcome.status.message.empty());
    }
}

TEST(SearchRun, PublishesAfterEntriesAtLeast100MillisecondsApart) {
    const std::vector<std::string> tenFiles{"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf",
                                           "f.pdf", "g.pdf", "h.pdf", "i.pdf", "j.pdf"};
    expectRuns({
        {"a folder publishes as it goes, 100 ms apart, counted from the start",
         {{"s", tenFiles}},
         30 * kMillisecond,
         0,
         "",
         "[s a.pdf b.pdf c.pdf d.pdf P4 e.pdf f.pdf g.pdf h.pdf P8 i.pdf j.pdf ]",
         {10, 10, 10, 0, 0, 0, true, false}},
        {"exactly 100 ms is due, and every kind of entry comes to the test",
         {{"s", {"a.pdf", "n.txt", "b.pdf", "?x", "sub/", "c.pdf", "m.txt", "e.pdf/", "f.pdf"}},
          {"s/sub", {"d.pdf"}},
          {"s/e.pdf", {}}},
         25 * kMillisecond,
         0,
         "",
         "[s a.pdf n.txt b.pdf ?x P2 sub c.pdf m.txt e.pdf P3 f.pdf ] [s/e.pdf ] [s/sub d.pdf ]",
         {5, 5, 5, 0, 0, 1, true, false}},
        {"files that are not PDFs still publish, with unchanged counters",
         {{"s", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "h.txt", "i.txt"}}},
         30 * kMillisecond,
         0,
         "",
         "[s a.txt b.txt c.txt d.txt P0 e.txt f.txt g.txt h.txt P0 i.txt ]",
         {0, 0, 0, 0, 0, 0, true, false}},
        {"a file longer than the interval is published right after it",
         {{"s", {"a.pdf", "b.pdf"}}},
         1 * kMillisecond,
         150 * kMillisecond,
         "",
         "[s a.pdf P1 b.pdf P2 ]",
         {2, 2, 2, 0, 0, 0, true, false}},
        {"nothing is due within 100 ms",
         {{"s", {"a.pdf", "b.pdf", "c.pdf"}}},
         33 * kMillisecond,
         0,
         "",
         "[s a.pdf b.pdf c.pdf ]",
         {3, 3, 3, 0, 0, 0, true, false}},
    });
}

TEST(SearchRun, StopsAtEachTestPointAndEndsCancelled) {
    expectRuns({
        {"a stop between entries ends the folder and the walk",
         {{"s", {"sub/", "a.pdf", "b.pdf", "c.pdf"}}, {"s/sub", {"d.pdf"}}},
         30 * kMillisecond,
         0,
         "before:b.pdf",
         "[s sub a.pdf STOP ]",
         {1, 1, 1, 0, 0, 0, true, true}},
        {"a stop while a file is read drops the file and publishes only the end",
         {{"s", {"sub/", "a.pdf", "b.pdf", "c.pdf"}}, {"s/sub", {"d.pdf"}}},
         30 * kMillisecond,
         0,
         "in:b.pdf",
         "[s sub a.pdf b.pdf STOP ]",
         {1, 1, 1, 0, 0, 0, true, true}},
        {"a stop after the last entry still ends cancelled",
         {{"s", {"a.pdf", "b.pdf"}}},
         30 * kMillisecond,
         0,
         "end:s",
         "[s a.pdf b.pdf STOP ]",
         {2, 2, 2, 0, 0, 0, true, true}},
    });
}

TEST(SearchRun, FailedListingsCountAndTheWalkGoesOn) {
    expectRuns({
        {"a listing that breaks off ends its folder only",
         {{"s", {"sub/", "a.pdf", "!", "b.pdf"}}, {"s/sub", {"c.pdf", "!"}}},
         30 * kMillisecond,
         0,
         "",
         "[s sub a.pdf ] [s/sub c.pdf ]",
         {2, 2, 2, 0, 0, 2, true, false}},
        {"a subfolder that cannot be listed and a link to a folder",
         {{"s", {"gone/", "link@/", "a.pdf"}}},
         30 * kMillisecond,
         0,
         "",
         "[s gone link a.pdf ] [s/gone ]",
         {1, 1, 1, 0, 0, 1, true, false}},
    });
}

TEST(SearchRun, PublishIfDueWaitsAtLeast100MillisecondsSinceTheLastPublication) {
    const struct {
        std::int64_t afterStart;
        bool publishes;
    } calls[] = {
        {0, false},           {99'999'999, false},  {100'000'000, true},   {150'000'000, false},
        {199'999'999, false}, {200'000'000, true},  {5'000'000'000, true}, {5'000'000'001, false},
    };
    const std::int64_t start = 42'000 * kMillisecond;
    std::int64_t now = start;
    SearchProgress progress;
    PlatformSearchSource unused;
    const SearchRequest request = makeRequest(u"unused");
    SearchRun run(request, progress, std::stop_token(), unused, [&now] { return now; });
    for (const auto& call : calls) {
        SCOPED_TRACE(call.afterStart);
        progress.status.message = kUnpublished;
        now = start + call.afterStart;
        run.publishIfDue(now);
        EXPECT_EQ(progress.status.message != kUnpublished, call.publishes);
    }
}

// The platform's source, with one folder removed right before its own
// attributes are asked for, as another program might.
class FolderRemovedBeforeItsAttributes : public PlatformSearchSource {
public:
    bool isLink(const FolderEntry& entry) override {
        fs::remove(fs::path(entry.path));
        return PlatformSearchSource::isLink(entry);
    }
};

TEST(SearchRun, SubfolderWhoseAttributesCannotBeReadIsStillPushed) {
    TempDir dir;
    fs::create_directory(dir.path() / "vanishing");
    writePdf(dir.path() / "a.pdf");
    SearchProgress progress;
    FolderRemovedBeforeItsAttributes source;
    const SearchRequest request = makeRequest(dir.u16());
    SearchRun(request, progress, std::stop_source().get_token(), source).run();
    Outcome outcome;
    takeProgress(progress, outcome.status, outcome.hits);
    // Its listing then fails and counts.
    expectCounters(outcome, SearchCounters{1, 1, 1, 0, 0, 1, true, false});
    EXPECT_TRUE(outcome.status.message.empty());
}

// What befalls a long load at its 10,000th availability query or block read,
// some 40 MB into the file: a stop, or the file is cut back to its head.
enum class LoadEvent { stop, cut };
constexpr int kLoadEventAt = 10000;
LoadEvent loadEvent = LoadEvent::stop;
std::stop_source* loadStop = nullptr;
fs::path loadedFile;
std::uint64_t loadedHeadSize = 0;
std::atomic<int> lastLoadStep{0};
std::atomic<std::int64_t> loadEventTime{0};

void actAtLoadStep(int step) {
    lastLoadStep = step;
    if (step != kLoadEventAt) return;
    loadEventTime = steadyNanoseconds();
    if (loadEvent == LoadEvent::stop) {
        loadStop->request_stop();
    } else {
        testsupport::shrinkFile(loadedFile, loadedHeadSize);
    }
}

// The start of a linearized file of fileSize bytes: PDFium's ordinary load
// of it cannot be stopped, so it must never be loaded that way.
std::string linearizedHead(std::uint64_t fileSize) {
    std::string pdf = makePdf({{"needle"}});
    const std::size_t firstObject = pdf.find(" 0 obj");
    pdf.insert(pdf.rfind('\n', firstObject) + 1, "99 0 obj\n<< /Linearized 1 /L " + std::to_string(fileSize) +
                                                     " /H [ 300 100 ] /O 4 /E 900 /N 1 /T 1000 >>\nendobj\n");
    return pdf;
}

// A valid head and then zeros to 2 or 4 GiB: PDFium looks for the
// cross-reference data through all of it, in 4 KiB reads. A stop or a failed
// read ends that load at once.
TEST(SearchRun, ALongLoadEndsAtOnceAfterAStopOrAFailedRead) {
    struct Case {
        const char* name;
        std::uint64_t size;  // PDFium takes no file of 2 GiB or more for linearized
        std::string head;
        LoadEvent event;
        SearchCounters counters;
    };
    const std::vector<Case> cases = {
        {"stop", 0xFFFFFFFF, makePdf({{"needle"}}), LoadEvent::stop, SearchCounters{0, 0, 0, 0, 0, 0, true, true}},
        {"stop, linearized", 0x7FFFFFFF, linearizedHead(0x7FFFFFFF), LoadEvent::stop,
         SearchCounters{0, 0, 0, 0, 0, 0, true, true}},
        {"cut to its head", 0xFFFFFFFF, makePdf({{"needle"}}), LoadEvent::cut,
         SearchCounters{0, 0, 0, 1, 0, 0, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        loadedFile = dir.path() / "huge.pdf";
        loadedHeadSize = c.head.size();
        if (!testsupport::writeSparseFile(loadedFile, c.size, c.head, "")) {
            GTEST_SKIP() << "this file system does not keep sparse files; a 4 GiB fixture would fill the disk";
        }
        SearchProgress progress;
        std::stop_source stop;
        loadStop = &stop;
        loadEvent = c.event;
        loadEventTime = 0;
        if (c.event == LoadEvent::stop) {
            testsupport::setAvailabilityProbe(actAtLoadStep);
        } else {
            testsupport::setReadProbe(actAtLoadStep);
        }
        const SearchRequest request = makeRequest(dir.u16());
        std::jthread worker([&] { runSearch(request, progress, stop.get_token()); });
        Outcome outcome;
        for (int poll = 0; poll < 12000 && !outcome.status.counters.finished; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            takeProgress(progress, outcome.status, outcome.hits);
        }
        const std::int64_t finishedAt = steadyNanoseconds();
        worker.join();
        testsupport::setAvailabilityProbe(nullptr);
        testsupport::setReadProbe(nullptr);

        ASSERT_NE(loadEventTime.load(), 0) << "the load never reached its " << kLoadEventAt << "th step";
        ASSERT_TRUE(outcome.status.counters.finished);
        // Were the event lost on the load, it would go on to the end of the file.
        EXPECT_LT(lastLoadStep.load() - kLoadEventAt, 64);
        expectCounters(outcome, c.counters);
        EXPECT_TRUE(outcome.status.message.empty());
        RecordProperty(std::string(c.name) + ": event to finished ms",
                       std::to_string((finishedAt - loadEventTime.load()) / 1000000));
        fs::remove(loadedFile);
    }
}

}  // namespace
}  // namespace parvelo
