// Listing one folder and typing its entries: the platform seam of the folder walk.
// Nothing here throws for a file-system failure; failures come back as values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "search/file_io.h"

namespace parvelo {

enum class ListingStep { entry, end, error };

enum class EntryKind { directory, regularFile, other };

// A folder held open by the platform so that its entries can be reached by
// name (POSIX); Windows never makes one and goes by path.
class OpenFolder;

// A folder still to be listed: its path and, below the start folder, its
// name in the folder that listed it, with that folder while the platform
// holds it open for the subfolders waiting in it (POSIX, a bounded number
// of folders). Without a parent the folder is opened by its path, which
// may be longer than the system's path limit.
struct PendingFolder {
    std::u16string path;
    std::shared_ptr<const OpenFolder> parent;
    std::u16string name;
};

// One entry as the listing delivered it.
struct FolderEntry {
    std::u16string path;  // the listed folder joined with name
    std::u16string name;
    std::uint32_t listingType = 0;              // the listing's own type data, platform-defined
    std::shared_ptr<const OpenFolder> folder;  // the listed folder, where the platform holds one open

    // Where the file opener finds the entry.
    FileLocation location() const;

    // The entry, a directory, as a folder to list later. It holds the listed
    // folder open while the platform allows; past that it goes by path.
    PendingFolder asPendingFolder() const;
};

// An open listing of one folder; "." and ".." never appear. Closed by scope.
class FolderListing {
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // entry: the first entry is current; end: the folder is empty; error: it
    // cannot be listed (missing, denied, not a folder).
    ListingStep open(const PendingFolder& folder);

    // entry: the next entry is current; end: none left; error: the listing broke off.
    ListingStep advance();

    // A copy of the current entry, its path joined to folder.
    FolderEntry currentEntry(const std::u16string& folder) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The entry's type with links followed; from the listing's data unless the
// entry is itself a link. Empty when the type cannot be determined.
std::optional<EntryKind> entryKind(const FolderEntry& entry);

// Whether the entry is itself a link, not followed. A failed query gives false.
bool isLink(const FolderEntry& entry);

// The type of whatever is at path, links followed. Empty when it cannot be
// determined (missing path, broken link, no access).
std::optional<EntryKind> pathKind(const std::u16string& path);

// folder, the platform's separator unless folder already ends in one, name.
std::u16string joinPath(const std::u16string& folder, std::u16string_view name);

// The extension of a file name: from its last "." on, where a leading "."
// starts none; empty when there is none.
inline std::u16string_view fileExtension(std::u16string_view name) {
    if (name == u"." || name == u"..") return {};
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

}  // namespace parvelo
