#include "search/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace parvelo {
namespace {

// File names are bytes here. Bytes that are not valid UTF-8 become the lone
// code units U+DC80..U+DCFF and turn back into the same bytes, so every
// listed name can be opened again.
std::u16string decodeName(const char* bytes) {
    std::u16string text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const std::size_t length = std::strlen(bytes);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = p[i];
        std::size_t extra = 0;
        char32_t value = lead;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            value = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            value = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        bool valid = lead < 0x80 || extra != 0;
        for (std::size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80) {
                valid = false;
            } else {
                value = (value << 6) | (p[i + k] & 0x3F);
            }
        }
        if (valid && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))) valid = false;
        if (!valid) {
            text.push_back(static_cast<char16_t>(0xDC00 + lead));
            ++i;
        } else if (value >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
            i += extra + 1;
        } else {
            text.push_back(static_cast<char16_t>(value));
            i += extra + 1;
        }
    }
    return text;
}

std::string encodePath(const std::u16string& path) {
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        char32_t value = path[i];
        if (value >= 0xDC80 && value <= 0xDCFF) {
            bytes.push_back(static_cast<char>(value - 0xDC00));
            continue;
        }
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
            path[i + 1] <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        }
        if (value < 0x80) {
            bytes.push_back(static_cast<char>(value));
        } else if (value < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (value >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else if (value < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (value >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (value >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        }
    }
    return bytes;
}

}  // namespace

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
    state_->dir = opendir(encodePath(folder).c_str());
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
        state_->name = decodeName(entry->d_name);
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
        struct stat info {};
        if (stat(encodePath(entry.path).c_str(), &info) != 0) return std::nullopt;
        if (S_ISDIR(info.st_mode)) return EntryKind::directory;
        if (S_ISREG(info.st_mode)) return EntryKind::regularFile;
        return EntryKind::other;
    }
    default:
        return EntryKind::other;
    }
}

bool isReparsePoint(const std::u16string& path) {
    struct stat info {};
    return lstat(encodePath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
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
