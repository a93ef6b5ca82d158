#include "search/search_routine.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "search/file_pattern.h"
#include "search/folder_walk.h"
#include "search/pdf_text.h"
#include "search/search_term.h"
#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

constexpr std::int64_t kPublishIntervalNanoseconds = 100'000'000;

// What the walk reaches of runSearch's state. All of it outlives an
// unexpected error; the library, the term and the folder stack live in
// walkTree and unwind with it.
struct Walk {
    const SearchRequest& request;
    const std::stop_token& stop;
    SearchStatus& status;
    std::vector<SearchHit>& pendingHits;
    ProgressPublisher& publisher;
    const std::int64_t& lastPublishTime;
};

bool hasPdfExtension(std::u16string_view name) {
    const std::u16string_view extension = fileExtension(name);
    // Invariant upper-casing keeps the length of a text.
    return extension.size() == 4 && toUpperInvariant(std::u16string(extension)) == u".PDF";
}

enum class EntryOutcome { handled, stopped };

EntryOutcome handleEntry(Walk& walk, const SearchTerm& term, const std::u16string& folder, const FolderEntry& entry,
                         std::vector<PendingFolder>& folderStack) {
    SearchCounters& counters = walk.status.counters;
    const std::optional<EntryKind> kind = entryKind(entry);
    if (!kind) {
        ++counters.accessErrors;
        return EntryOutcome::handled;
    }
    if (*kind == EntryKind::directory) {
        if (walk.request.includeSubfolders && !isLink(entry)) folderStack.push_back(entry.asPendingFolder());
        return EntryOutcome::handled;
    }
    if (!hasPdfExtension(entry.name) || *kind != EntryKind::regularFile) return EntryOutcome::handled;
    const std::u16string& pattern = walk.request.filePattern;
    if (!pattern.empty() && !matchFilePattern(pattern, toUpperInvariant(entry.name))) return EntryOutcome::handled;

    const FileSearchResult result = searchPdfFile(entry.location(), term, walk.stop);
    if (walk.stop.stop_requested()) return EntryOutcome::stopped;

    if (result.unreadable) {
        ++counters.unreadablePdfFiles;
        return EntryOutcome::handled;
    }
    ++counters.pdfFilesSearched;
    if (!result.hasText) ++counters.pdfFilesWithoutText;
    if (result.hits > 0) {
        SearchHit hit;
        hit.path = entry.path;
        hit.fileName = entry.name;
        hit.folder = folder;
        hit.hitsText = decimalText(result.hits);
        hit.hits = result.hits;
        walk.pendingHits.push_back(std::move(hit));
        ++counters.filesFound;
        counters.occurrencesFound += result.hits;
    }
    return EntryOutcome::handled;
}

// Lists one folder to its end, a stop, or a broken listing.
void walkFolder(Walk& walk, const SearchTerm& term, const PendingFolder& pending,
                std::vector<PendingFolder>& folderStack) {
    const std::u16string& folder = pending.path;
    FolderListing listing;
    ListingStep step = listing.open(pending);
    if (step == ListingStep::error) {
        ++walk.status.counters.accessErrors;
        if (folder == walk.request.folder) walk.status.message = kMessageFolderUnreadable;
        return;
    }
    while (step == ListingStep::entry) {
        if (walk.stop.stop_requested()) return;
        const FolderEntry entry = listing.currentEntry(folder);
        if (handleEntry(walk, term, folder, entry, folderStack) == EntryOutcome::stopped) return;
        if (steadyNanoseconds() - walk.lastPublishTime >= kPublishIntervalNanoseconds) walk.publisher.publishProgress();
        step = listing.advance();
    }
    if (step == ListingStep::error) ++walk.status.counters.accessErrors;
}

// Depth first over an explicit stack, so the tree's depth never reaches the
// thread's stack; the last subfolder pushed is searched first.
void walkTree(Walk& walk) {
    const PdfLibraryScope library;
    const SearchTerm term = compileSearchTerm(toUpperInvariant(normalizeWhitespace(walk.request.term)));
    std::vector<PendingFolder> folderStack{PendingFolder{walk.request.folder, nullptr, {}}};
    while (!folderStack.empty() && !walk.stop.stop_requested()) {
        const PendingFolder folder = std::move(folderStack.back());
        folderStack.pop_back();
        walkFolder(walk, term, folder, folderStack);
    }
}

}  // namespace

void runSearch(const SearchRequest& request, SearchProgress& progress, std::stop_token stop) {
    SearchStatus status;
    std::vector<SearchHit> pendingHits;
    std::int64_t lastPublishTime = steadyNanoseconds();
    ProgressPublisher publisher(progress, pendingHits, status, lastPublishTime);
    Walk walk{request, stop, status, pendingHits, publisher, lastPublishTime};

    try {
        walkTree(walk);
    } catch (const std::exception&) {
        try {
            status.message = kMessageUnexpectedError;
        } catch (const std::exception&) {
            // Out of memory even for the text: the counters still go out below.
        }
    }

    status.counters.cancelled = stop.stop_requested();
    status.counters.finished = true;
    try {
        publisher.publishProgress();
    } catch (const std::exception&) {
        publisher.publishWithoutAllocating();
    }
}

void searchThreadMain(std::stop_token stop, SearchClosure closure) {
    runSearch(closure.request, closure.progress, std::move(stop));
}

}  // namespace parvelo
