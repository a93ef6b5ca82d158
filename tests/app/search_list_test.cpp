// The result list of the real window: display-info answers, the open button
// following the selection, and opening the selected hit through its shell
// association (a recorder program registered for .pdf in this test) from the
// button, a double-click and the Enter key.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/window_test_support.h"
#include "tests/support/pdf_writer.h"

namespace parvelo {
namespace {

using testsupport::BoxCloser;
using testsupport::TempDir;
using testsupport::WindowUnderTest;

constexpr wchar_t kOpenFailed[] =
    L"Die PDF-Datei konnte nicht geöffnet werden. Prüfe, ob sie noch vorhanden und ein PDF-Programm zugeordnet ist.";
// .pdf opens with open_recorder.exe (built beside this test) for the life of
// the object; what the registry had before is put back. Wine 8 reads classes
// from HKLM only, so there the same keys go there too.
class RecorderAssociation {
public:
    explicit RecorderAssociation(const std::filesystem::path& recordFile) {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::filesystem::path recorder = std::filesystem::path(self).parent_path() / "open_recorder.exe";
        const std::wstring command = L"\"" + recorder.wstring() + L"\" \"" + recordFile.wstring() + L"\" \"%1\"";
        roots_.push_back({HKEY_CURRENT_USER});
        if (testsupport::runningUnderWine()) roots_.push_back({HKEY_LOCAL_MACHINE});
        for (Root& root : roots_) {
            DWORD size = sizeof root.previous;
            root.hadPrevious = RegGetValueW(root.key, kExtensionKey, nullptr, RRF_RT_REG_SZ, nullptr, root.previous,
                                            &size) == ERROR_SUCCESS;
            setDefault(root.key, kExtensionKey, kProgId);
            setDefault(root.key, kCommandKey, command);
        }
    }
    ~RecorderAssociation() {
        for (Root& root : roots_) {
            RegDeleteTreeW(root.key, kProgIdKey);
            if (root.hadPrevious)
                setDefault(root.key, kExtensionKey, root.previous);
            else
                RegDeleteTreeW(root.key, kExtensionKey);
        }
    }
    RecorderAssociation(const RecorderAssociation&) = delete;
    RecorderAssociation& operator=(const RecorderAssociation&) = delete;

private:
    static constexpr wchar_t kProgId[] = L"ParveloTest.OpenRecorder";
    static constexpr wchar_t kExtensionKey[] = L"Software\\Classes\\.pdf";
    static constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\ParveloTest.OpenRecorder";
    static constexpr wchar_t kCommandKey[] = L"Software\\Classes\\ParveloTest.OpenRecorder\\shell\\open\\command";
    struct Root {
        HKEY key;
        bool hadPrevious = false;
        wchar_t previous[512] = {};
    };
    static void setDefault(HKEY root, const wchar_t* key, const std::wstring& value) {
        RegSetKeyValueW(root, key, nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    std::vector<Root> roots_;
};

class SearchListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::prepareUiThread(); }

    void SetUp() override {
        for (auto [name, count] : {std::pair{"eins.pdf", 1}, std::pair{"drei.pdf", 3}, std::pair{"zwei.pdf", 2}}) {
            std::string line;
            for (int i = 0; i < count; ++i) line += "Angebot ";
            testsupport::writeBytes(dir.path() / name, testsupport::makePdf({{line}}));
        }
        SetWindowTextW(window->folderEdit, dir.path().c_str());
        SetWindowTextW(window->termEdit, L"angebot");
        testsupport::click(window->startButton);
        ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return !window->searching; }));
        ASSERT_EQ(window->results.size(), 3u);
    }

    // Sends WM_NOTIFY as a control would; the window answers 0 every time.
    LRESULT notify(NMHDR& header) {
        return SendMessageW(window->window, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    void doubleClick(int row) {
        NMITEMACTIVATE activate{};
        activate.hdr = {window->resultList, static_cast<UINT_PTR>(IDC_RESULTS), static_cast<UINT>(NM_DBLCLK)};
        activate.iItem = row;
        EXPECT_EQ(notify(activate.hdr), 0);
    }

    TempDir dir;
    WindowUnderTest window{true};
};

TEST_F(SearchListTest, DisplayInfoPointsIntoTheRecordsOwnText) {
    static wchar_t untouched[] = L"untouched";
    struct Request {
        const char* name;
        UINT mask;
        int item;
        int column;
        const std::u16string* expected;  // null: pszText stays as it came
    };
    const std::vector<SearchHit>& results = window->results;
    const std::vector<Request> requests = {
        {"file name", LVIF_TEXT, 0, 0, &results[0].fileName},
        {"hits", LVIF_TEXT, 1, 1, &results[1].hitsText},
        {"folder", LVIF_TEXT | LVIF_STATE, 2, 2, &results[2].folder},
        {"no text asked", LVIF_STATE, 0, 0, nullptr},
        {"negative item", LVIF_TEXT, -1, 0, nullptr},
        {"item past the end", LVIF_TEXT, 3, 0, nullptr},
        {"fourth column", LVIF_TEXT, 0, 3, nullptr},
        {"negative column", LVIF_TEXT, 0, -1, nullptr},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.name);
        NMLVDISPINFOW info{};
        info.hdr = {window->resultList, static_cast<UINT_PTR>(IDC_RESULTS), static_cast<UINT>(LVN_GETDISPINFOW)};
        info.item.mask = request.mask;
        info.item.iItem = request.item;
        info.item.iSubItem = request.column;
        info.item.pszText = untouched;
        info.item.cchTextMax = 10;
        EXPECT_EQ(notify(info.hdr), 0);
        const wchar_t* expected = request.expected ? wideChars(*request.expected) : untouched;
        EXPECT_EQ(info.item.pszText, expected);
        EXPECT_STREQ(untouched, L"untouched");  // nothing copied into the list's buffer
    }

    // From any other sender the notification is not answered.
    NMLVDISPINFOW foreign{};
    foreign.hdr = {window->termEdit, static_cast<UINT_PTR>(IDC_TERM), static_cast<UINT>(LVN_GETDISPINFOW)};
    foreign.item.mask = LVIF_TEXT;
    foreign.item.pszText = untouched;
    EXPECT_EQ(notify(foreign.hdr), 0);
    EXPECT_EQ(foreign.item.pszText, untouched);

    EXPECT_EQ(testsupport::cellText(window.record, 0, 0), L"drei.pdf");
    EXPECT_EQ(testsupport::cellText(window.record, 0, 1), L"3");
    EXPECT_EQ(testsupport::cellText(window.record, 2, 2), dir.path().wstring());
}

TEST_F(SearchListTest, OpenButtonFollowsTheSelection) {
    EXPECT_FALSE(IsWindowEnabled(window->openButton));
    testsupport::selectRow(window.record, 1);
    EXPECT_TRUE(IsWindowEnabled(window->openButton));
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(window->resultList, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&none));
    EXPECT_FALSE(IsWindowEnabled(window->openButton));
}

TEST_F(SearchListTest, TheSelectedRowIsFoundWhereverTheFocusIs) {
    auto setState = [&](int row, UINT state, UINT mask) {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageW(window->resultList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    };
    const struct {
        const char* name;
        int focused;   // -1: none
        int selected;  // -1: none
    } cases[] = {
        {"focused and selected", 2, 2},
        {"selected, focus elsewhere", 0, 2},
        {"selected, no focus", -1, 1},
        {"focused only", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        if (c.focused >= 0) setState(c.focused, LVIS_FOCUSED, LVIS_FOCUSED);
        if (c.selected >= 0) setState(c.selected, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_EQ(testsupport::selectedRow(window.record), c.selected);
        const std::optional<std::size_t> found = window->selectedHitIndex();
        EXPECT_EQ(found ? static_cast<int>(*found) : -1, c.selected);
        EXPECT_EQ(IsWindowEnabled(window->openButton) != FALSE, c.selected >= 0);
    }

    // A selection past the end of the records names no hit.
    setState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    window->results.pop_back();
    EXPECT_FALSE(window->selectedHitIndex().has_value());
}

TEST_F(SearchListTest, EveryWayInOpensTheSelectedHitWithItsAssociation) {
    const std::filesystem::path recordFile = dir.path() / "opened.txt";
    RecorderAssociation association(recordFile);
    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Way> ways = {
        {"open button", [&] { testsupport::click(window->openButton); }},
        {"double-click", [&] { doubleClick(1); }},
        {"Enter in the list",
         [&] {
             SetFocus(window->resultList);
             PostMessageW(window->resultList, WM_KEYDOWN, VK_RETURN, 0);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove(recordFile);
        testsupport::selectRow(window.record, 1);
        way.act();
        ASSERT_TRUE(testsupport::pumpUntil(window.record, [&] { return std::filesystem::exists(recordFile); }));
        const std::string content = testsupport::readBytes(recordFile);
        std::wstring opened(reinterpret_cast<const wchar_t*>(content.data()), content.size() / sizeof(wchar_t));
        EXPECT_EQ(opened, toWide(window->results[1].path));
        EXPECT_EQ(testsupport::selectedRow(window.record), 1);
    }
}

TEST_F(SearchListTest, MissingFileGivesTheWarningAndKeepsTheSelection) {
    const std::filesystem::path recordFile = dir.path() / "opened.txt";
    RecorderAssociation association(recordFile);
    std::filesystem::remove(toWide(window->results[0].path));
    testsupport::selectRow(window.record, 0);
    {
        BoxCloser closer;
        testsupport::click(window->openButton);
        EXPECT_TRUE(closer.box().seen);
        EXPECT_EQ(closer.box().text, kOpenFailed);
        EXPECT_EQ(closer.box().caption, L"Parvelo");
        EXPECT_EQ(closer.box().owner, window->window);
        EXPECT_EQ(closer.box().icon, LoadIconW(nullptr, IDI_WARNING));
    }
    EXPECT_EQ(testsupport::selectedRow(window.record), 0);
    EXPECT_EQ(window->results.size(), 3u);
    testsupport::pumpFor(window.record, 300);
    EXPECT_FALSE(std::filesystem::exists(recordFile));
}

TEST_F(SearchListTest, WithoutASelectedRowNothingOpens) {
    const std::filesystem::path recordFile = dir.path() / "opened.txt";
    RecorderAssociation association(recordFile);
    testsupport::selectRow(window.record, 2);
    doubleClick(-1);  // below the last row: nothing, even with a row selected

    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(window->resultList, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&none));
    SetFocus(window->resultList);
    BoxCloser closer;
    PostMessageW(window->resultList, WM_KEYDOWN, VK_RETURN, 0);
    window->openSelectedFile();
    testsupport::pumpFor(window.record, 500);
    EXPECT_FALSE(closer.box().seen);
    EXPECT_FALSE(std::filesystem::exists(recordFile));
}

}  // namespace
}  // namespace parvelo
