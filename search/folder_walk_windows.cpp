// Long-path awareness lifts the path limit, so every call takes the full path.
#include "search/folder_walk.h"

#include <windows.h>

#include "search/wide_text_windows.h"

namespace parvelo {
namespace {

bool isDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The kind from an entry's own attributes, or from its target's when it is a reparse point.
std::optional<EntryKind> kindWithLinksFollowed(const std::u16string& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A reparse point: ask its target, which must exist and open.
        const ScopedFile target(CreateFileW(wideChars(path), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!target.isOpen() || !GetFileInformationByHandle(target.get(), &info)) return std::nullopt;
        attributes = info.dwFileAttributes;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
    return EntryKind::regularFile;
}

}  // namespace

struct FolderListing::State {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};

    void close() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        find = INVALID_HANDLE_VALUE;
    }

    ListingStep skipDots() {
        while (isDotEntry(data.cFileName)) {
            if (!FindNextFileW(find, &data)) {
                return GetLastError() == ERROR_NO_MORE_FILES ? ListingStep::end : ListingStep::error;
            }
        }
        return ListingStep::entry;
    }
};

FolderListing::FolderListing() : state_(std::make_unique<State>()) {}

FolderListing::~FolderListing() {
    state_->close();
}

ListingStep FolderListing::open(const PendingFolder& folder) {
    state_->close();
    const std::u16string pattern = joinPath(folder.path, u"*");
    state_->find = FindFirstFileExW(wideChars(pattern), FindExInfoBasic, &state_->data, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (state_->find == INVALID_HANDLE_VALUE) {
        // Only a drive root can be listed and hold nothing at all, "." included.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ListingStep::end : ListingStep::error;
    }
    return state_->skipDots();
}

ListingStep FolderListing::advance() {
    if (state_->find == INVALID_HANDLE_VALUE) return ListingStep::error;
    if (!FindNextFileW(state_->find, &state_->data)) {
        return GetLastError() == ERROR_NO_MORE_FILES ? ListingStep::end : ListingStep::error;
    }
    return state_->skipDots();
}

FolderEntry FolderListing::currentEntry(const std::u16string& folder) const {
    std::u16string name = toU16(state_->data.cFileName);
    std::u16string path = joinPath(folder, name);
    return FolderEntry{std::move(path), std::move(name), state_->data.dwFileAttributes, nullptr};
}

FileLocation FolderEntry::location() const { return FileLocation(path); }

PendingFolder FolderEntry::asPendingFolder() const { return PendingFolder{path, nullptr, name}; }

std::optional<EntryKind> entryKind(const FolderEntry& entry) {
    return kindWithLinksFollowed(entry.path, entry.listingType);
}

std::optional<EntryKind> pathKind(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wideChars(path), GetFileExInfoStandard, &data)) return std::nullopt;
    return kindWithLinksFollowed(path, data.dwFileAttributes);
}

// Every kind of reparse point counts: symbolic links, junctions and the rest.
bool isLink(const FolderEntry& entry) {
    const DWORD attributes = GetFileAttributesW(wideChars(entry.path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::u16string joinPath(const std::u16string& folder, std::u16string_view name) {
    std::u16string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/')) path.push_back(u'\\');
    path.append(name);
    return path;
}

}  // namespace parvelo
