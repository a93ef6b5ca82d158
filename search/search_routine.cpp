#include "search/search_routine.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "search/file_pattern.h"
#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

constexpr std::int64_t kPublishIntervalNanoseconds = 100'000'000;

bool hasPdfExtension(std::u16string_view name) {
    const std::u16string_view extension = fileExtension(name);
    // Invariant upper-casing keeps the length of a text.
    return extension.size() == 4 && toUpperInvariant(std::u16string(extension)) == u".PDF";
}

// Closes the source's listing when a folder is done, also when an error passes.
class ListingScope {
public:
    explicit ListingScope(SearchSource& source) : source_(source) {}
    ~ListingScope() { source_.closeListing(); }
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;

private:
    SearchSource& source_;
};

// Empties the term and the folder stack when the walk ends, also when an
// error passes: before the library goes and before the error is handled, so
// that their memory is free again for the end of the search.
class WalkStateRelease {
public:
    WalkStateRelease(SearchTerm& term, std::vector<PendingFolder>& folderStack)
        : term_(term), folderStack_(folderStack) {}
    ~WalkStateRelease() {
        term_ = SearchTerm{};
        std::vector<PendingFolder>().swap(folderStack_);
    }
    WalkStateRelease(const WalkStateRelease&) = delete;
    WalkStateRelease& operator=(const WalkStateRelease&) = delete;

private:
    SearchTerm& term_;
    std::vector<PendingFolder>& folderStack_;
};

}  // namespace

ListingStep PlatformSearchSource::openListing(const PendingFolder& folder) {
    listing_.emplace();
    return listing_->open(folder);
}

ListingStep PlatformSearchSource::advanceListing() { return listing_->advance(); }

FolderEntry PlatformSearchSource::currentEntry(const std::u16string& folder) {
    return listing_->currentEntry(folder);
}

void PlatformSearchSource::closeListing() noexcept { listing_.reset(); }

std::optional<EntryKind> PlatformSearchSource::entryKind(const FolderEntry& entry) { return parvelo::entryKind(entry); }

bool PlatformSearchSource::isLink(const FolderEntry& entry) { return parvelo::isLink(entry); }

FileSearchResult PlatformSearchSource::searchFile(const FolderEntry& entry, const SearchTerm& term,
                                                  std::stop_token stop) {
    return searchPdfFile(entry.location(), term, std::move(stop));
}

SearchRun::SearchRun(const SearchRequest& request, SearchProgress& progress, std::stop_token stop,
                     SearchSource& source, SteadyClock clock)
    : request_(request), stop_(std::move(stop)), source_(source), clock_(clock), publisher_(progress, clock) {}

void SearchRun::run() {
    try {
        walkTree();
    } catch (const std::exception&) {
        try {
            publisher_.status().message = kMessageUnexpectedError;
        } catch (const std::exception&) {
            // Out of memory even for the text: the counters still go out below.
        }
    }

    SearchCounters& counters = publisher_.status().counters;
    counters.cancelled = stop_.stop_requested();
    counters.finished = true;
    try {
        publisher_.publishProgress();
    } catch (const std::exception&) {
        publisher_.publishWithoutAllocating();
    }
}

bool SearchRun::isCandidate(const FolderEntry& entry) {
    const std::optional<EntryKind> kind = source_.entryKind(entry);
    if (!kind) {
        ++publisher_.status().counters.accessErrors;
        return false;
    }
    if (*kind == EntryKind::directory) {
        if (request_.includeSubfolders && !source_.isLink(entry)) folderStack_.push_back(entry.asPendingFolder());
        return false;
    }
    if (!hasPdfExtension(entry.name) || *kind != EntryKind::regularFile) return false;
    const std::u16string& pattern = request_.filePattern;
    return pattern.empty() || matchFilePattern(pattern, toUpperInvariant(entry.name));
}

void SearchRun::publishIfDue(std::int64_t now) {
    if (now - publisher_.lastPublishTime() >= kPublishIntervalNanoseconds) publisher_.publishProgress();
}

// Depth first over an explicit stack, so the tree's depth never reaches the
// thread's stack; the last subfolder pushed is searched first.
void SearchRun::walkTree() {
    const PdfLibraryScope library;
    const WalkStateRelease release(term_, folderStack_);
    term_ = compileSearchTerm(toUpperInvariant(normalizeWhitespace(request_.term)));
    folderStack_.assign(1, PendingFolder{request_.folder, nullptr, {}});
    while (!folderStack_.empty() && !stop_.stop_requested()) {
        const PendingFolder folder = std::move(folderStack_.back());
        folderStack_.pop_back();
        walkFolder(folder);
    }
}

// Lists one folder to its end, a stop, or a broken listing.
void SearchRun::walkFolder(const PendingFolder& pending) {
    const std::u16string& folder = pending.path;
    SearchCounters& counters = publisher_.status().counters;
    const ListingScope listing(source_);
    ListingStep step = source_.openListing(pending);
    if (step == ListingStep::error) {
        ++counters.accessErrors;
        if (folder == request_.folder) publisher_.status().message = kMessageFolderUnreadable;
        return;
    }
    while (step == ListingStep::entry) {
        if (stop_.stop_requested()) return;
        const FolderEntry entry = source_.currentEntry(folder);
        if (handleEntry(folder, entry) == EntryOutcome::stopped) return;
        publishIfDue(clock_());
        step = source_.advanceListing();
    }
    if (step == ListingStep::error) ++counters.accessErrors;
}

SearchRun::EntryOutcome SearchRun::handleEntry(const std::u16string& folder, const FolderEntry& entry) {
    if (!isCandidate(entry)) return EntryOutcome::handled;
    const FileSearchResult result = source_.searchFile(entry, term_, stop_);
    // A file cut short by a stop is dropped whatever it gave.
    if (stop_.stop_requested()) return EntryOutcome::stopped;
    countFile(folder, entry, result);
    return EntryOutcome::handled;
}

void SearchRun::countFile(const std::u16string& folder, const FolderEntry& entry, const FileSearchResult& result) {
    SearchCounters& counters = publisher_.status().counters;
    if (result.unreadable) {
        ++counters.unreadablePdfFiles;
        return;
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
        publisher_.pendingHits().push_back(std::move(hit));
        ++counters.filesFound;
        counters.occurrencesFound += result.hits;
    }
}

void runSearch(const SearchRequest& request, SearchProgress& progress, std::stop_token stop) {
    PlatformSearchSource source;
    SearchRun(request, progress, std::move(stop), source).run();
}

void searchThreadMain(std::stop_token stop, SearchClosure closure) {
    runSearch(closure.request, closure.progress, std::move(stop));
}

}  // namespace parvelo
