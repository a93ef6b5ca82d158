// One search from start to end, as the worker thread runs it.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "search/folder_walk.h"
#include "search/pdf_text.h"
#include "search/progress.h"
#include "search/records.h"
#include "search/search_term.h"

namespace parvelo {

// What the window hands to the worker thread: the shared progress record of
// the window's state record and the request, moved in.
struct SearchClosure {
    SearchProgress& progress;
    SearchRequest request;
};

// Walks, searches and publishes; everything leaves through progress.
void runSearch(const SearchRequest& request, SearchProgress& progress, std::stop_token stop);

// The worker thread's function (std::jthread passes the token first):
// runSearch with the closure's request, then the closure is destroyed.
void searchThreadMain(std::stop_token stop, SearchClosure closure);

// The folders, entries and files as one run reaches them: the platform's
// listing and PDF reader, or in tests a scripted tree that fails where a
// real disk will not fail on demand. One listing is open at a time.
class SearchSource {
public:
    virtual ~SearchSource() = default;

    // As FolderListing::open and advance; opening replaces an earlier listing.
    virtual ListingStep openListing(const PendingFolder& folder) = 0;
    virtual ListingStep advanceListing() = 0;
    virtual FolderEntry currentEntry(const std::u16string& folder) = 0;
    virtual void closeListing() noexcept = 0;

    // As entryKind and isLink for an entry of the open listing.
    virtual std::optional<EntryKind> entryKind(const FolderEntry& entry) = 0;
    virtual bool isLink(const FolderEntry& entry) = 0;

    // As searchPdfFile for an entry of the open listing.
    virtual FileSearchResult searchFile(const FolderEntry& entry, const SearchTerm& term, std::stop_token stop) = 0;
};

// The platform's folder listing and PDFium.
class PlatformSearchSource : public SearchSource {
public:
    ListingStep openListing(const PendingFolder& folder) override;
    ListingStep advanceListing() override;
    FolderEntry currentEntry(const std::u16string& folder) override;
    void closeListing() noexcept override;
    std::optional<EntryKind> entryKind(const FolderEntry& entry) override;
    bool isLink(const FolderEntry& entry) override;
    FileSearchResult searchFile(const FolderEntry& entry, const SearchTerm& term, std::stop_token stop) override;

private:
    std::optional<FolderListing> listing_;
};

// The state of one search and the walk over it: the worker's status and new
// hits with the time of their last publication (in the publisher), the
// compiled term and the folders still to be listed. Worker thread only; one
// run per object.
class SearchRun {
public:
    SearchRun(const SearchRequest& request, SearchProgress& progress, std::stop_token stop, SearchSource& source,
              SteadyClock clock = steadyNanoseconds);
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // The walk, ended by exhaustion, a stop or an unexpected error, then the
    // final publication. Throws nothing of the standard family.
    void run();

    // Whether entry is a PDF file to search: a regular file with the PDF
    // extension whose name passes the pattern. On the way, an entry whose type
    // cannot be had counts as an access error, and a subfolder to enter goes
    // onto the folder stack.
    bool isCandidate(const FolderEntry& entry);

    // The timed publication: when now lies at least 100 ms after the last one.
    void publishIfDue(std::int64_t now);

private:
    enum class EntryOutcome { handled, stopped };

    void walkTree();
    void walkFolder(const PendingFolder& pending);
    EntryOutcome handleEntry(const std::u16string& folder, const FolderEntry& entry);
    void countFile(const std::u16string& folder, const FolderEntry& entry, const FileSearchResult& result);

    const SearchRequest& request_;
    std::stop_token stop_;
    SearchSource& source_;
    SteadyClock clock_;
    ProgressPublisher publisher_;
    SearchTerm term_;
    std::vector<PendingFolder> folderStack_;
};

}  // namespace parvelo
