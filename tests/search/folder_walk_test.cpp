#include "search/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "search/file_io.h"
#include "tests/support/deep_chain.h"
#include "tests/support/pdf_writer.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#endif

namespace parvelo {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeBytes;

PendingFolder startFolder(const fs::path& path) { return PendingFolder{path.u16string(), nullptr, {}}; }

// Every entry of one listing by name, and how the listing ended.
struct Listed {
    ListingStep end = ListingStep::entry;
    std::map<std::u16string, FolderEntry> entries;
};

Listed listAll(const PendingFolder& folder) {
    Listed listed;
    FolderListing listing;
    ListingStep step = listing.open(folder);
    while (step == ListingStep::entry) {
        FolderEntry entry = listing.currentEntry(folder.path);
        const std::u16string name = entry.name;
        EXPECT_TRUE(listed.entries.emplace(name, std::move(entry)).second) << "listed twice";
        step = listing.advance();
    }
    listed.end = step;
    return listed;
}

TEST(JoinPath, AddsOneSeparatorOnly) {
    const struct {
        std::u16string folder;
        std::u16string name;
        std::u16string path;
    } cases[] = {
#ifdef _WIN32
        {u"C:\\a", u"b.pdf", u"C:\\a\\b.pdf"},
        {u"C:\\", u"b.pdf", u"C:\\b.pdf"},
        {u"C:\\a/", u"b.pdf", u"C:\\a/b.pdf"},
#else
        {u"/a", u"b.pdf", u"/a/b.pdf"},
        {u"/", u"b.pdf", u"/b.pdf"},
        {u"/a/", u"b", u"/a/b"},
        {u"/a\\", u"b", u"/a\\/b"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.path);
}

TEST(FileExtension, FromTheLastDotButNotALeadingOne) {
    const struct {
        std::u16string name;
        std::u16string extension;
    } cases[] = {
        {u"a.pdf", u".pdf"}, {u"d.pdf.txt", u".txt"}, {u"e.pdf.", u"."}, {u".pdf", u""},
        {u"..pdf", u".pdf"}, {u"f", u""},            {u".", u""},       {u"..", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(fileExtension(c.name), c.extension);
}

TEST(FolderListing, HowAListingStartsAndEnds) {
    TempDir dir;
    fs::create_directory(dir.path() / "empty");
    writeBytes(dir.path() / "file.pdf", "x");
    const struct {
        const char* name;
        fs::path folder;
        ListingStep end;
        std::size_t entries;
    } cases[] = {
        {"empty folder", dir.path() / "empty", ListingStep::end, 0},
        {"missing folder", dir.path() / "missing", ListingStep::error, 0},
        {"a file", dir.path() / "file.pdf", ListingStep::error, 0},
        {"two entries, no dots", dir.path(), ListingStep::end, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Listed listed = listAll(startFolder(c.folder));
        EXPECT_EQ(listed.end, c.end);
        EXPECT_EQ(listed.entries.size(), c.entries);
    }
}

TEST(FolderListing, TypesEachEntryWithLinksFollowedAndTellsLinks) {
    TempDir dir;
    const fs::path top = dir.path() / "top";
    fs::create_directories(top / "sub");
    writeBytes(top / "a.pdf", "x");
    struct Expected {
        std::optional<EntryKind> kind;
        bool link;
    };
    std::map<std::u16string, Expected> expected = {
        {u"sub", {EntryKind::directory, false}},
        {u"a.pdf", {EntryKind::regularFile, false}},
    };
#ifndef _WIN32
    // Links made by the Linux side are covered under Wine by the search tests.
    writeBytes(dir.path() / "gone", "x");
    ASSERT_EQ(symlink("sub", (top / "to-folder").c_str()), 0);
    ASSERT_EQ(symlink("a.pdf", (top / "to-file.pdf").c_str()), 0);
    ASSERT_EQ(symlink((dir.path() / "gone").c_str(), (top / "broken").c_str()), 0);
    fs::remove(dir.path() / "gone");
    ASSERT_EQ(mkfifo((top / "pipe").c_str(), 0644), 0);
    expected.insert({u"to-folder", {EntryKind::directory, true}});
    expected.insert({u"to-file.pdf", {EntryKind::regularFile, true}});
    expected.insert({u"broken", {std::nullopt, true}});
    expected.insert({u"pipe", {EntryKind::other, false}});
#endif
    const Listed listed = listAll(startFolder(top));
    EXPECT_EQ(listed.end, ListingStep::end);
    ASSERT_EQ(listed.entries.size(), expected.size());
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(fs::path(name).string());
        const auto found = listed.entries.find(name);
        ASSERT_NE(found, listed.entries.end());
        EXPECT_EQ(found->second.path, joinPath(top.u16string(), name));
        EXPECT_EQ(entryKind(found->second), want.kind);
        EXPECT_EQ(pathKind(found->second.path), want.kind) << "asked by path";
        EXPECT_EQ(isLink(found->second), want.link);
    }
}

TEST(PathKind, APathThatNamesNothingHasNoKind) {
    TempDir dir;
    writeBytes(dir.path() / "a.pdf", "x");
    for (const fs::path& path : {dir.path() / "missing", dir.path() / "a.pdf" / "below", dir.path() / "gone" / "x"})
        EXPECT_EQ(pathKind(path.u16string()), std::nullopt) << path;
    EXPECT_EQ(pathKind(dir.path().u16string()), EntryKind::directory);
}

#ifndef _WIN32
// Natively a subfolder and a file are reached through the open folder that
// listed them, not by path: moving the folder away after its listing, or a
// path longer than the system takes, changes nothing.
TEST(FolderListing, SubfoldersAndFilesOpenThroughTheirListedFolder) {
    TempDir dir;
    fs::create_directories(dir.path() / "old" / "sub" / "inner");
    writeBytes(dir.path() / "old" / "sub" / "b.pdf", "bytes");
    ASSERT_EQ(symlink("inner", (dir.path() / "old" / "sub" / "link").c_str()), 0);

    std::optional<PendingFolder> sub;
    {
        FolderListing listing;
        ASSERT_EQ(listing.open(startFolder(dir.path() / "old")), ListingStep::entry);
        const FolderEntry entry = listing.currentEntry(dir.u16() + u"/old");
        ASSERT_EQ(entry.name, u"sub");
        sub = entry.asPendingFolder();
    }
    fs::rename(dir.path() / "old", dir.path() / "new");

    FolderListing listing;
    ASSERT_EQ(listing.open(*sub), ListingStep::entry) << "the subfolder opens through its parent";
    std::map<std::u16string, EntryKind> kinds;
    for (ListingStep step = ListingStep::entry; step == ListingStep::entry; step = listing.advance()) {
        const FolderEntry entry = listing.currentEntry(sub->path);
        EXPECT_EQ(entry.path, dir.u16() + u"/old/sub/" + entry.name) << "paths stay as the walk formed them";
        kinds[entry.name] = entryKind(entry).value_or(EntryKind::other);
        EXPECT_EQ(isLink(entry), entry.name == u"link");
        if (entry.name == u"b.pdf") {
            const ScopedFile file = openFileForReading(entry.location());
            ASSERT_TRUE(file.isOpen());
            EXPECT_EQ(getFileSize(file.get()), 5);
            EXPECT_FALSE(openFileForReading(entry.path).isOpen()) << "by path it is gone";
        }
    }
    EXPECT_EQ(kinds, (std::map<std::u16string, EntryKind>{{u"b.pdf", EntryKind::regularFile},
                                                          {u"inner", EntryKind::directory},
                                                          {u"link", EntryKind::directory}}));
}

// The descriptors this process has open.
int openDescriptors() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t highest = std::min<rlim_t>(limit.rlim_cur, 1 << 16);
    int open = 0;
    for (rlim_t descriptor = 0; descriptor < highest; ++descriptor) {
        if (fcntl(static_cast<int>(descriptor), F_GETFD) != -1) ++open;
    }
    return open;
}

// Each folder listed leaves a subfolder waiting; however many wait, few of
// their folders stay open, and every one of them still lists.
TEST(FolderListing, WaitingSubfoldersKeepFewFoldersOpen) {
    TempDir dir;
    constexpr int kFolders = 200;
    const auto folderAt = [&dir](int i) { return dir.path() / std::string("f").append(std::to_string(i)); };
    for (int i = 0; i < kFolders; ++i) {
        const fs::path folder = folderAt(i);
        fs::create_directories(folder / "sub");
        writeBytes(folder / "sub" / "a.pdf", "x");
    }
    const int openBefore = openDescriptors();
    std::vector<PendingFolder> waiting;
    for (int i = 0; i < kFolders; ++i) {
        const fs::path folder = folderAt(i);
        FolderListing listing;
        ASSERT_EQ(listing.open(startFolder(folder)), ListingStep::entry);
        waiting.push_back(listing.currentEntry(folder.u16string()).asPendingFolder());
    }
    EXPECT_LT(openDescriptors() - openBefore, kFolders / 4);
    for (const PendingFolder& sub : waiting) {
        SCOPED_TRACE(fs::path(sub.path).string());
        const Listed listed = listAll(sub);
        EXPECT_EQ(listed.end, ListingStep::end);
        EXPECT_EQ(listed.entries.size(), 1u);
        EXPECT_TRUE(listed.entries.contains(u"a.pdf"));
    }
    waiting.clear();
    EXPECT_EQ(openDescriptors(), openBefore) << "every folder closes";
}

// The bytes of a small file; empty when it cannot be read.
std::string smallFileBytes(const FileLocation& location) {
    const ScopedFile file = openFileForReading(location);
    std::string bytes(64, '\0');
    const std::optional<std::uint32_t> read =
        file.isOpen() ? readFile(file.get(), reinterpret_cast<unsigned char*>(bytes.data()), 64) : std::nullopt;
    bytes.resize(read.value_or(0));
    return bytes;
}

// A subfolder whose parent is not held open waits with its path alone.
// However long the path, it lists; a folder on the way renamed or replaced
// meanwhile ends in an error or lists what now stands there, and nothing
// blocks.
TEST(FolderListing, AFolderWaitingByPathListsWhatStandsThere) {
    TempDir dir;
    constexpr int kDepth = 1000;  // five bytes a level
    ASSERT_EQ(testsupport::makeDeepChain(dir.path(), kDepth, "built", "deep"), kDepth);
    std::u16string deepPath = dir.u16();
    for (int level = 0; level < kDepth; ++level) deepPath += u"/deep";
    ASSERT_GT(deepPath.size(), static_cast<std::size_t>(PATH_MAX));
    const fs::path top = dir.path() / "deep";
    const fs::path builtChain = dir.path() / "built";
    ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0644), 0);

    const struct {
        const char* what;
        std::u16string path;
        std::function<void()> replaceTop;  // run with the chain moved away; none: the chain stays
        ListingStep end;
        std::string bottomBytes;  // bottom.pdf's, where the folder lists
    } cases[] = {
        {"beyond PATH_MAX", deepPath, nullptr, ListingStep::end, "built"},
        {"a file beyond PATH_MAX", deepPath + u"/bottom.pdf", nullptr, ListingStep::error, ""},
        {"a FIFO in the folder's place", dir.u16() + u"/pipe", nullptr, ListingStep::error, ""},
        {"the top renamed away", deepPath, [] {}, ListingStep::error, ""},
        {"the top replaced by a file", deepPath, [&] { writeBytes(top, "x"); }, ListingStep::error, ""},
        {"the top replaced by a FIFO", deepPath, [&] { ASSERT_EQ(mkfifo(top.c_str(), 0644), 0); },
         ListingStep::error, ""},
        {"the top replaced by a link to itself", deepPath, [&] { fs::create_directory_symlink("deep", top); },
         ListingStep::error, ""},
        {"the top replaced by another chain", deepPath,
         [&] { ASSERT_EQ(testsupport::makeDeepChain(dir.path(), kDepth, "replaced", "deep"), kDepth); },
         ListingStep::end, "replaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.replaceTop) {
            fs::rename(top, builtChain);
            c.replaceTop();
        }
        const Listed listed = listAll(PendingFolder{c.path, nullptr, {}});
        const auto bottom = listed.entries.find(u"bottom.pdf");
        const std::string bottomBytes = bottom == listed.entries.end() ? "" : smallFileBytes(bottom->second.location());
        if (c.replaceTop) {
            if (fs::symlink_status(top).type() == fs::file_type::directory) {
                testsupport::removeDeepChain(dir.path(), "deep");
            } else {
                fs::remove(top);
            }
            fs::rename(builtChain, top);
        }
        EXPECT_EQ(listed.end, c.end);
        EXPECT_EQ(listed.entries.size(), c.bottomBytes.empty() ? 0u : 1u);
        EXPECT_EQ(bottomBytes, c.bottomBytes);
    }
    testsupport::removeDeepChain(dir.path(), "deep");
}
#endif

}  // namespace
}  // namespace parvelo
