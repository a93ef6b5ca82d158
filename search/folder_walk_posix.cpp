#include "search/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "search/file_io_posix.h"
#include "search/file_names_posix.h"

namespace parvelo {

// The directory stream of one listed folder. Its listing reads it; the
// subfolders it put on the stack keep it open to be opened by name.
class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder() {
        if (stream_ != nullptr) closedir(stream_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // name inside the folder at parent (AT_FDCWD: a path from here). Never
    // blocks: the open of a FIFO put in a folder's place fails at once.
    bool open(int parent, std::u16string_view name) {
        const std::optional<std::string> bytes = encodeFileName(name);
        if (!bytes) return false;
        const int descriptor = openat(parent, bytes->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) return false;
        stream_ = fdopendir(descriptor);
        if (stream_ == nullptr) close(descriptor);
        return stream_ != nullptr;
    }

    DIR* stream() const { return stream_; }
    int descriptor() const { return dirfd(stream_); }

private:
    DIR* stream_ = nullptr;
};

namespace {

// Made before anything opens, so that nothing open is lost to an allocation failure.
std::shared_ptr<OpenFolder> openFolder(int parent, std::u16string_view name) {
    auto folder = std::make_shared<OpenFolder>();
    if (!folder->open(parent, name)) return nullptr;
    return folder;
}

// The entry's status through its listed folder, or by path when that is not open.
bool statusOf(const FolderEntry& entry, int flags, struct stat& info) {
    const std::optional<std::string> name = encodeFileName(entry.folder ? entry.name : entry.path);
    return name && fstatat(entry.folder ? entry.folder->descriptor() : AT_FDCWD, name->c_str(), &info, flags) == 0;
}

}  // namespace

struct FolderListing::State {
    std::shared_ptr<OpenFolder> folder;
    std::u16string name;
    unsigned char type = DT_UNKNOWN;
};

FolderListing::FolderListing() : state_(std::make_unique<State>()) {}

FolderListing::~FolderListing() = default;

ListingStep FolderListing::open(const PendingFolder& folder) {
    state_->folder = folder.parent ? openFolder(folder.parent->descriptor(), folder.name)
                                   : openFolder(AT_FDCWD, folder.path);
    if (!state_->folder) return ListingStep::error;
    return advance();
}

ListingStep FolderListing::advance() {
    if (!state_->folder) return ListingStep::error;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(state_->folder->stream());
        if (entry == nullptr) return errno == 0 ? ListingStep::end : ListingStep::error;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        state_->name = decodeFileName(entry->d_name);
        state_->type = entry->d_type;
        return ListingStep::entry;
    }
}

FolderEntry FolderListing::currentEntry(const std::u16string& folder) const {
    return FolderEntry{joinPath(folder, state_->name), state_->name, state_->type, state_->folder};
}

FileLocation FolderEntry::location() const {
    if (!folder) return FileLocation(path);
    return FileLocation(path, handleOf(folder->descriptor()), name);
}

std::optional<EntryKind> entryKind(const FolderEntry& entry) {
    switch (entry.listingType) {
    case DT_DIR:
        return EntryKind::directory;
    case DT_REG:
        return EntryKind::regularFile;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info {};
        if (!statusOf(entry, 0, info)) return std::nullopt;
        if (S_ISDIR(info.st_mode)) return EntryKind::directory;
        if (S_ISREG(info.st_mode)) return EntryKind::regularFile;
        return EntryKind::other;
    }
    default:
        return EntryKind::other;
    }
}

std::optional<EntryKind> pathKind(const std::u16string& path) {
    const std::optional<std::string> name = encodeFileName(path);
    struct stat info {};
    if (!name || stat(name->c_str(), &info) != 0) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return EntryKind::directory;
    if (S_ISREG(info.st_mode)) return EntryKind::regularFile;
    return EntryKind::other;
}

bool isLink(const FolderEntry& entry) {
    struct stat info {};
    return statusOf(entry, AT_SYMLINK_NOFOLLOW, info) && S_ISLNK(info.st_mode);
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
