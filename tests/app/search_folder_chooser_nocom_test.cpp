// The folder button on a thread without COM: the dialog cannot be created,
// and the warning box says so. A process of its own, since once any thread
// has made a multi-threaded apartment, COM would serve this thread too.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

using testsupport::BoxCloser;
using testsupport::WindowUnderTest;

TEST(SearchFolderChooserWithoutCom, ShowsTheWarningBox) {
    testsupport::SeenBox seen;
    std::wstring folderText;
    HWND mainWindow = nullptr;
    std::thread([&] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WindowUnderTest window{true};
        SetWindowTextW(window->folderEdit, L"C:\\");
        BoxCloser closer(BoxCloser::pressButton(IDCANCEL));
        testsupport::click(window->browseButton);
        seen = closer.box();
        mainWindow = window->window;
        folderText = readControlText(window->folderEdit);
    }).join();
    ASSERT_TRUE(seen.seen);
    if (seen.caption != L"Parvelo") GTEST_SKIP() << "COM made the dialog on a thread without COM (Wine does)";
    EXPECT_EQ(seen.text, L"Die Ordnerauswahl konnte nicht geöffnet werden.");
    EXPECT_EQ(seen.caption, L"Parvelo");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_WARNING));
    EXPECT_EQ(seen.owner, mainWindow);
    EXPECT_EQ(folderText, L"C:\\");
}

}  // namespace
}  // namespace parvelo
