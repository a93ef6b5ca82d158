#include "search/folder_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "search/file_io.h"
#include "tests/support/pdf_writer.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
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
#endif

}  // namespace
}  // namespace parvelo
