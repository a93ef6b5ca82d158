// The plain records that carry one search between the window and the worker.
#pragma once

#include <cstdint>
#include <string>

namespace parvelo {

struct SearchRequest {
    std::u16string folder;       // absolute start folder, as the window resolved it
    std::u16string term;         // white-space normalised, neither upper-cased nor compiled
    std::u16string filePattern;  // trimmed, cleaned, upper-cased; empty = filter off
    bool includeSubfolders = true;
};

struct SearchHit {
    std::u16string path;      // full path as the walk formed it; what is opened
    std::u16string fileName;  // last component of path, letter case as on disk
    std::u16string folder;    // the listed folder's path, never cut from path
    std::u16string hitsText;  // hits in plain decimal, made once
    std::uint64_t hits = 0;
};

// The six counters and two end flags; zeroed and copied as one block.
struct SearchCounters {
    std::uint64_t pdfFilesSearched = 0;
    std::uint64_t filesFound = 0;
    std::uint64_t occurrencesFound = 0;
    std::uint64_t unreadablePdfFiles = 0;
    std::uint64_t pdfFilesWithoutText = 0;
    std::uint64_t accessErrors = 0;
    bool finished = false;
    bool cancelled = false;

    friend bool operator==(const SearchCounters&, const SearchCounters&) = default;
};

// Copied member-wise: the counters as one block, then the message, whose
// storage the target reuses when it is large enough.
struct SearchStatus {
    SearchCounters counters;
    std::u16string message;  // empty, or why the search did not run its normal course

    friend bool operator==(const SearchStatus&, const SearchStatus&) = default;
};

// Zero counters, false flags, message emptied with its storage released.
void resetStatus(SearchStatus& status) noexcept;

// Plain decimal: ASCII digits only, no sign, no grouping, "0" for zero.
std::u16string decimalText(std::uint64_t value);

inline constexpr char16_t kMessageFolderUnreadable[] = u"Der gewählte Ordner kann nicht gelesen werden.";
inline constexpr char16_t kMessageUnexpectedError[] = u"Die Suche wurde durch einen unerwarteten Fehler beendet.";

}  // namespace parvelo
