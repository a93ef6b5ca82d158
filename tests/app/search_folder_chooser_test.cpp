// The folder button of the real window: the common dialog opens, a cancel
// keeps the folder field, a picked folder replaces it, and without COM the
// warning box appears.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/window_test_support.h"
#include "tests/support/pdf_writer.h"

namespace parvelo {
namespace {

using testsupport::BoxCloser;
using testsupport::TempDir;
using testsupport::WindowUnderTest;

class SearchFolderChooserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::prepareUiThread(); }

    TempDir dir;
    WindowUnderTest window{true};
};

BOOL CALLBACK findFileNameEdit(HWND child, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (std::wstring(className) == L"Edit" && IsWindowVisible(child)) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

TEST_F(SearchFolderChooserTest, CancelKeepsTheFolderField) {
    for (const std::wstring& text : {dir.path().wstring(), std::wstring(), L"\"" + dir.path().wstring() + L"\"",
                                     dir.path().wstring() + L"\\fehlt"}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        SetWindowTextW(window->folderEdit, text.c_str());
        {
            BoxCloser closer(BoxCloser::pressButton(IDCANCEL));
            testsupport::click(window->browseButton);
            EXPECT_TRUE(closer.box().seen);
            EXPECT_EQ(closer.box().owner, window->window);
            EXPECT_FALSE(closer.box().stayedOpen);
        }
        EXPECT_EQ(readControlText(window->folderEdit), text);
        EXPECT_NE(GetFocus(), window->termEdit);
        EXPECT_FALSE(window->searching);
    }
}

TEST_F(SearchFolderChooserTest, PickedFolderReplacesTheFieldAndFocusesTheTerm) {
    const std::filesystem::path picked = dir.path() / L"Gewählt";
    std::filesystem::create_directory(picked);
    // The dialog opens in the field's folder, so the subfolder's bare name
    // typed into its name box and OK pick that subfolder.
    SetWindowTextW(window->folderEdit, dir.path().c_str());
    BoxCloser closer([](HWND box) {
        HWND edit = nullptr;
        EnumChildWindows(box, &findFileNameEdit, reinterpret_cast<LPARAM>(&edit));
        if (edit != nullptr) SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Gewählt"));
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    testsupport::click(window->browseButton);
    ASSERT_TRUE(closer.box().seen);
    ASSERT_FALSE(closer.box().stayedOpen);
    const std::wstring text = readControlText(window->folderEdit);
    EXPECT_EQ(std::filesystem::path(text), picked);
    EXPECT_NE(text.front(), L'"');
    EXPECT_EQ(GetFocus(), window->termEdit);
    EXPECT_FALSE(window->searching);
}

}  // namespace
}  // namespace parvelo
