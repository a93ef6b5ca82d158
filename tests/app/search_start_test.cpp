// Starting a search from the real window: the four refusals, the folder
// forms that are accepted, the request as the worker receives it, and the
// window's state right after a start.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/window_test_support.h"
#include "tests/support/pdf_writer.h"

namespace parvelo {
namespace {

using testsupport::BoxCloser;
using testsupport::TempDir;
using testsupport::WindowUnderTest;

constexpr wchar_t kFolderMessage[] = L"Bitte einen vorhandenen Startordner angeben.";
constexpr wchar_t kTermMessage[] =
    L"Bitte einen Suchbegriff mit mindestens einem Zeichen außer Stern und Leerzeichen eingeben.";
constexpr wchar_t kBlankPatternMessage[] = L"Bitte ein Dateimuster eingeben, zum Beispiel Dok*.";
constexpr wchar_t kPathPatternMessage[] = L"Der Filter bezieht sich auf den Dateinamen. Verwende zum Beispiel Dok*.";

class SearchStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::prepareUiThread(); }

    void SetUp() override {
        testsupport::writeBytes(dir.path() / "Dokument.pdf", testsupport::makePdf({{"foo bar Wort"}}));
        testsupport::writeBytes(dir.path() / "MeinDok.pdf", testsupport::makePdf({{"foo bar"}}));
        std::filesystem::create_directory(dir.path() / "Unter");
        testsupport::writeBytes(dir.path() / "Unter" / "tief.pdf", testsupport::makePdf({{"foo bar foo bar"}}));
    }

    void fill(const std::wstring& folder, const std::wstring& term, bool filter = false,
              const std::wstring& pattern = L"") {
        SetWindowTextW(window->folderEdit, folder.c_str());
        SetWindowTextW(window->termEdit, term.c_str());
        if ((SendMessageW(window->filterCheck, BM_GETCHECK, 0, 0) == BST_CHECKED) != filter)
            testsupport::click(window->filterCheck);
        SetWindowTextW(window->patternEdit, pattern.c_str());
    }

    // Starts through the button and waits for the end of the search; a
    // refusal box here is a failure (and is closed, so nothing hangs).
    void runSearch() {
        BoxCloser unexpected;
        testsupport::click(window->startButton);
        ASSERT_FALSE(unexpected.box().seen) << "refused: " << std::string(unexpected.box().text.begin(),
                                                                          unexpected.box().text.end());
        ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return !window->searching; }));
    }

    std::vector<std::wstring> foundNames() {
        std::vector<std::wstring> names;
        for (const SearchHit& hit : window->results) names.push_back(toWide(hit.fileName));
        return names;
    }

    std::wstring dirText() const { return dir.path().wstring(); }

    TempDir dir;
    WindowUnderTest window{true};
};

struct Refusal {
    const char* name;
    std::wstring folder;  // "<dir>" stands for the fixture folder
    std::wstring term;
    bool filter;
    std::wstring pattern;
    const wchar_t* message;
    int field;  // control id that must hold the focus afterwards
};

TEST_F(SearchStartTest, EveryRefusalShowsItsBoxAndFocusesItsField) {
    testsupport::SymbolicLink broken(dir.path() / "kaputt", dir.path() / "fehlt");
    ASSERT_TRUE(broken.made());
    const std::wstring d = dirText();
    const std::vector<Refusal> cases = {
        {"empty folder", L"", L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"two quotes only", L"\"\"", L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"lone quote", L"\"", L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"quote at start only", L"\"" + d, L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"missing folder", d + L"\\gibt-es-nicht", L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"folder is a file", d + L"\\Dokument.pdf", L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"broken link", d + L"\\kaputt", L"foo", false, L"", kFolderMessage, IDC_FOLDER},
        {"folder before term", L"", L"*", true, L"", kFolderMessage, IDC_FOLDER},
        {"empty term", d, L"", false, L"", kTermMessage, IDC_TERM},
        {"star", d, L"*", false, L"", kTermMessage, IDC_TERM},
        {"two stars", d, L"**", false, L"", kTermMessage, IDC_TERM},
        {"star blank star", d, L"* *", false, L"", kTermMessage, IDC_TERM},
        {"blank star blank", d, L" * ", false, L"", kTermMessage, IDC_TERM},
        {"stars around blanks", d, L"*   *", false, L"", kTermMessage, IDC_TERM},
        {"white space and soft hyphens", d, L"\t\u00AD \u00AD\n", false, L"", kTermMessage, IDC_TERM},
        {"term before pattern", d, L"*", true, L"", kTermMessage, IDC_TERM},
        {"empty pattern", d, L"foo", true, L"", kBlankPatternMessage, IDC_PATTERN},
        {"blank pattern", d, L"foo", true, L"   ", kBlankPatternMessage, IDC_PATTERN},
        {"tab pattern", d, L"foo", true, L"\t", kBlankPatternMessage, IDC_PATTERN},
        {"backslash", d, L"foo", true, L"Ordner\\Dok*", kPathPatternMessage, IDC_PATTERN},
        {"slash", d, L"foo", true, L"a/b", kPathPatternMessage, IDC_PATTERN},
        {"colon", d, L"foo", true, L"C:*", kPathPatternMessage, IDC_PATTERN},
        {"escaped backslash", d, L"foo", true, L"a\\\\*", kPathPatternMessage, IDC_PATTERN},
    };

    // Old results, counters and status line that a refusal must leave alone.
    fill(d, L"foo");
    runSearch();
    ASSERT_EQ(window->results.size(), 3u);
    const std::wstring statusBefore = window->statusText;
    const SearchStatus shownBefore = window->shownStatus;
    const HICON information = LoadIconW(nullptr, IDI_INFORMATION);

    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        fill(refusal.folder, refusal.term, refusal.filter, refusal.pattern);
        SetFocus(window->startButton);
        {
            BoxCloser closer;
            window->startSearch();
            EXPECT_TRUE(closer.box().seen);
            EXPECT_EQ(closer.box().text, refusal.message);
            EXPECT_EQ(closer.box().caption, L"Parvelo");
            EXPECT_EQ(closer.box().owner, window->window);
            EXPECT_EQ(closer.box().icon, information);
        }
        EXPECT_EQ(GetFocus(), GetDlgItem(window->window, refusal.field));
        EXPECT_FALSE(window->searching);
        EXPECT_EQ(window->statusText, statusBefore);
        EXPECT_EQ(window->shownStatus, shownBefore);
        EXPECT_EQ(window->results.size(), 3u);
        EXPECT_EQ(testsupport::listItemCount(window.record), 3);
        EXPECT_TRUE(IsWindowEnabled(window->folderEdit));
    }
}

struct AcceptedFolder {
    const char* name;
    std::wstring folder;
    std::filesystem::path expected;  // the folder that the hits must carry
};

TEST_F(SearchStartTest, FolderFormsResolveToTheAbsolutePathItself) {
    std::filesystem::create_directory(dir.path() / "Ziel");
    testsupport::writeBytes(dir.path() / "Ziel" / "verlinkt.pdf", testsupport::makePdf({{"foo"}}));
    testsupport::SymbolicLink link(dir.path() / "Verweis", dir.path() / "Ziel");
    ASSERT_TRUE(link.made());

    struct CurrentDirectory {
        std::filesystem::path before = std::filesystem::current_path();
        ~CurrentDirectory() { std::filesystem::current_path(before); }
    } restore;
    std::filesystem::current_path(dir.path() / "Unter");

    const std::wstring d = dirText();
    const std::vector<AcceptedFolder> cases = {
        {"plain", d + L"\\Unter", dir.path() / "Unter"},
        {"quoted", L"\"" + d + L"\\Unter\"", dir.path() / "Unter"},
        {"relative dot", L".", dir.path() / "Unter"},
        {"relative parent", L"..\\Unter", dir.path() / "Unter"},
        {"link to a folder", d + L"\\Verweis", dir.path() / "Verweis"},
    };
    for (const AcceptedFolder& accepted : cases) {
        SCOPED_TRACE(accepted.name);
        fill(accepted.folder, L"foo");
        runSearch();
        ASSERT_EQ(window->results.size(), 1u);
        EXPECT_EQ(window->results[0].folder, accepted.expected.u16string());
        EXPECT_EQ(window->results[0].path.substr(0, accepted.expected.u16string().size()),
                  accepted.expected.u16string());
    }
}

struct AcceptedInput {
    const char* name;
    std::wstring term;
    bool filter;
    std::wstring pattern;
    bool subfolders;
    std::vector<std::wstring> found;  // names in the final order
};

TEST_F(SearchStartTest, TermPatternAndSubfolderBoxReachTheSearch) {
    const std::vector<AcceptedInput> cases = {
        {"normalised term", L"  foo\tbar  ", false, L"", true, {L"tief.pdf", L"Dokument.pdf", L"MeinDok.pdf"}},
        {"upper-case term", L"FOO BAR", false, L"", true, {L"tief.pdf", L"Dokument.pdf", L"MeinDok.pdf"}},
        {"star inside", L"w*t", false, L"", true, {L"Dokument.pdf"}},
        {"without subfolders", L"foo", false, L"", false, {L"Dokument.pdf", L"MeinDok.pdf"}},
        {"filter off ignores the pattern", L"foo", false, L"C:\\x", true,
         {L"tief.pdf", L"Dokument.pdf", L"MeinDok.pdf"}},
        {"trimmed pattern", L"foo", true, L"  Dok*  ", true, {L"Dokument.pdf"}},
        {"escaped star", L"foo", true, L"Dok\\*", true, {L"Dokument.pdf"}},
        {"pattern is upper-cased", L"foo", true, L"*dok.PDF", true, {L"MeinDok.pdf"}},
    };
    for (const AcceptedInput& input : cases) {
        SCOPED_TRACE(input.name);
        fill(dirText(), input.term, input.filter, input.pattern);
        if ((SendMessageW(window->subfoldersCheck, BM_GETCHECK, 0, 0) == BST_CHECKED) != input.subfolders)
            testsupport::click(window->subfoldersCheck);
        runSearch();
        EXPECT_EQ(foundNames(), input.found);
    }
}

TEST_F(SearchStartTest, StartEmptiesTheWindowAndSwitchesToSearching) {
    fill(dirText(), L"foo");
    runSearch();
    ASSERT_FALSE(window->results.empty());
    ASSERT_NE(window->shownStatus.counters.pdfFilesSearched, 0u);
    testsupport::selectRow(window.record, 0);
    ASSERT_TRUE(IsWindowEnabled(window->openButton));

    // Filter on, so that the pattern edit must go from enabled to disabled.
    fill(dirText(), L"foo", true, L"*");
    window->startSearch();
    EXPECT_TRUE(window->searching);
    EXPECT_TRUE(window->results.empty());
    EXPECT_EQ(testsupport::listItemCount(window.record), 0);
    EXPECT_EQ(window->shownStatus, SearchStatus{});
    EXPECT_EQ(window->statusText, L"Suche läuft …");
    EXPECT_EQ(readControlText(window->startButton), L"Suche abbrechen");
    EXPECT_TRUE(IsWindowEnabled(window->startButton));
    EXPECT_EQ(GetFocus(), window->startButton);
    EXPECT_FALSE(IsWindowEnabled(window->openButton));
    for (HWND input : {window->folderEdit, window->browseButton, window->termEdit, window->subfoldersCheck,
                       window->filterCheck, window->patternEdit})
        EXPECT_FALSE(IsWindowEnabled(input));
    EXPECT_TRUE(IsWindowEnabled(window->resultList));

    ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return !window->searching; }));
    EXPECT_EQ(readControlText(window->startButton), L"Suche starten");
    for (HWND input : {window->folderEdit, window->browseButton, window->termEdit, window->subfoldersCheck,
                       window->filterCheck, window->patternEdit})
        EXPECT_TRUE(IsWindowEnabled(input));
}

TEST_F(SearchStartTest, PatternEditStaysDisabledAfterASearchWithoutFilter) {
    fill(dirText(), L"foo");
    runSearch();
    EXPECT_FALSE(IsWindowEnabled(window->patternEdit));
}

TEST_F(SearchStartTest, EnterInEachEditStartsOrRefusesAndIsNotPassedOn) {
    for (int id : {IDC_FOLDER, IDC_TERM, IDC_PATTERN}) {
        SCOPED_TRACE(id);
        fill(dirText(), L"foo", true, L"Dok*");
        HWND edit = GetDlgItem(window->window, id);
        SetFocus(edit);
        window->statusText.clear();  // set again only by the end of a search
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(testsupport::pumpUntil(window.record,
                                           [&] { return !window->searching && !window->statusText.empty(); }));
        EXPECT_EQ(window->results.size(), 1u);
        EXPECT_EQ(readControlText(window->termEdit), L"foo");  // no line break typed
    }

    fill(L"", L"foo");
    SetFocus(window->termEdit);
    BoxCloser closer;
    PostMessageW(window->termEdit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return closer.box().seen; }));
    testsupport::pumpFor(window.record, 100);
    EXPECT_EQ(closer.box().text, kFolderMessage);
    EXPECT_EQ(GetFocus(), window->folderEdit);
    EXPECT_FALSE(window->searching);
}

}  // namespace
}  // namespace parvelo
