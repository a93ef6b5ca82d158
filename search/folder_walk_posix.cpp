#include "search/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "search/file_names.h"

namespace parvelo {

struct FolderListing::State {
    DIR* dir = nullptr;
    std::u16string name;
    unsigned char type = DT_UNKNOWN;
};

FolderListing::FolderListing() : state_(std::make_unique<State>()) {}

FolderListing::~FolderListing() {
    if (state_->dir != nullptr) closedir(state_->dir);
}

ListingStep FolderListing::open(const std::u16string& folder) {
    if (state_->dir != nullptr) {
        closedir(state_->dir);
        state_->dir = nullptr;
    }
    const std::optional<std::string> name = encodeFileName(folder);
    if (!name) return ListingStep::error;
    state_->dir = opendir(name->c_str());
    if (state_->dir == nullptr) return ListingStep::error;
    return advance();
}

ListingStep FolderListing::advance() {
    if (state_->dir == nullptr) return ListingStep::error;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(state_->dir);
        if (entry == nullptr) return errno == 0 ? ListingStep::end : ListingStep::error;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        state_->name = decodeFileName(entry->d_name);
        state_->type = entry->d_type;
        return ListingStep::entry;
    }
}

FolderEntry FolderListing::currentEntry(const std::u16string& folder) const {
    return FolderEntry{joinPath(folder, state_->name), state_->name, state_->type};
}

std::optional<EntryKind> entryKind(const FolderEntry& entry) {
    switch (entry.listingType) {
    case DT_DIR:
        return EntryKind::directory;
    case DT_REG:
        return EntryKind::regularFile;
    case DT_LNK:
    case DT_UNKNOWN: {
        const std::optional<std::string> name = encodeFileName(entry.path);
        struct stat info {};
        if (!name || stat(name->c_str(), &info) != 0) return std::nullopt;
        if (S_ISDIR(info.st_mode)) return EntryKind::directory;
        if (S_ISREG(info.st_mode)) return EntryKind::regularFile;
        return EntryKind::other;
    }
    default:
        return EntryKind::other;
    }
}

bool isReparsePoint(const std::u16string& path) {
    const std::optional<std::string> name = encodeFileName(path);
    struct stat info {};
    return name && lstat(name->c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::u16string joinPath(const std::u16string& folder, std::u16string_view name) {
    std::u16string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (path.empty() || path.back() != u'/') path.push_back(u'/');
    path.append(name);
    return path;
}

}  // namespace parvelo
