#include "search/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "search/file_io_posix.h"
#include "search/file_names_posix.h"

namespace parvelo {

namespace {

// What bounds the descriptors of every walk in the process: at most
// kMaxHeldFolders folders stay open for the subfolders waiting in them;
// a subfolder of any other folder waits with its path alone. Besides the
// held folders a walk has at most two open, the folder it lists and a file
// it reads or the two of a reopen by path, whatever the depth and the
// order of siblings.
constexpr int kMaxHeldFolders = 16;
std::atomic<int> heldFolders{0};

// Opens never block: the open of a FIFO put in a folder's place fails at once.
constexpr int kListFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

// The pieces of a long path are only passed through, which takes search
// permission alone, as the path's own resolution would.
#ifdef O_PATH
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kPassFlags = kListFlags;
#endif

// The folder at path, opened to be listed, in pieces shorter than PATH_MAX,
// each from the folder the one before reached, so that no length limits it;
// at most two descriptors are open at once. -1 when a piece fails.
int openFolderByPath(std::string_view path) {
    ScopedFile reached;  // none yet: the working folder
    for (;;) {
        const int from = reached.isOpen() ? descriptorOf(reached.get()) : AT_FDCWD;
        if (path.size() < PATH_MAX) return openat(from, std::string(path).c_str(), kListFlags);
        const std::size_t cut = path.rfind('/', PATH_MAX - 2);
        if (cut == std::string_view::npos) return -1;
        const int piece = openat(from, std::string(path.substr(0, cut + 1)).c_str(), kPassFlags);
        if (piece < 0) return -1;
        reached = ScopedFile(handleOf(piece));
        path.remove_prefix(cut + 1);
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        if (path.empty()) path = ".";
    }
}

}  // namespace

// The directory stream of one listed folder. Its listing reads it; the
// subfolders it put on the stack may hold it open to be opened by name.
class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder() {
        if (stream_ != nullptr) closedir(stream_);
        if (held_) heldFolders.fetch_sub(1, std::memory_order_relaxed);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // Takes over descriptor, a folder opened to be listed; false, with the
    // descriptor closed, when there is none or it cannot be read as a folder.
    bool adopt(int descriptor) {
        if (descriptor < 0) return false;
        stream_ = fdopendir(descriptor);
        if (stream_ == nullptr) close(descriptor);
        return stream_ != nullptr;
    }

    // Whether the folder may stay open for the subfolders waiting in it: a
    // folder once held stays held until it closes.
    bool hold() const {
        if (held_) return true;
        int held = heldFolders.load(std::memory_order_relaxed);
        do {
            if (held >= kMaxHeldFolders) return false;
        } while (!heldFolders.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
        held_ = true;
        return true;
    }

    DIR* stream() const { return stream_; }
    int descriptor() const { return dirfd(stream_); }

private:
    DIR* stream_ = nullptr;
    mutable bool held_ = false;  // one walk's thread only
};

namespace {

// Made before anything opens, so that nothing open is lost to an allocation failure.
std::shared_ptr<OpenFolder> openFolder(const PendingFolder& pending) {
    auto folder = std::make_shared<OpenFolder>();
    const std::optional<std::string> bytes = encodeFileName(pending.parent ? pending.name : pending.path);
    if (!bytes) return nullptr;
    const int descriptor = pending.parent ? openat(pending.parent->descriptor(), bytes->c_str(), kListFlags)
                                          : openFolderByPath(*bytes);
    if (!folder->adopt(descriptor)) return nullptr;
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
    state_->folder.reset();  // before the next opens: one folder per listing
    state_->folder = openFolder(folder);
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

PendingFolder FolderEntry::asPendingFolder() const {
    return PendingFolder{path, folder && folder->hold() ? folder : nullptr, name};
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
