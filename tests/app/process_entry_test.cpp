// The process frame: Parvelo.exe ends with 0 after a normal close, and a
// window that cannot be made ends the run with 1, without a message.
#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

std::wstring programPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.find_last_of(L'\\') + 1) + L"Parvelo.exe";
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findProgramWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner == search->processId && std::wstring(className) == kWindowClassName) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

TEST(ProcessEntry, NormalCloseEndsWithZero) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"Parvelo.exe";
    ASSERT_TRUE(CreateProcessW(programPath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    WindowSearch search{process.dwProcessId, nullptr};
    for (int attempt = 0; attempt < 600 && !(search.found != nullptr && IsWindowVisible(search.found)); ++attempt) {
        Sleep(50);
        EnumWindows(findProgramWindow, reinterpret_cast<LPARAM>(&search));
    }
    ASSERT_NE(search.found, nullptr) << "Parvelo.exe makes its window";
    ASSERT_TRUE(IsWindowVisible(search.found)) << "and shows it";
    EXPECT_EQ(readControlText(search.found), L"Parvelo");
    EXPECT_NE(FindWindowExW(search.found, nullptr, L"SysListView32", nullptr), nullptr);

    PostMessageW(search.found, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Refuses the creation of every window of one class on this thread.
class CreationRefusal {
public:
    explicit CreationRefusal(const wchar_t* className) {
        refusedClass() = className;
        hook_ = SetWindowsHookExW(WH_CBT, &CreationRefusal::onCbt, nullptr, GetCurrentThreadId());
    }
    ~CreationRefusal() { UnhookWindowsHookEx(hook_); }
    CreationRefusal(const CreationRefusal&) = delete;
    CreationRefusal& operator=(const CreationRefusal&) = delete;

private:
    static std::wstring& refusedClass() {
        static std::wstring name;
        return name;
    }
    static LRESULT CALLBACK onCbt(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            wchar_t className[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wParam), className, 64);
            if (lstrcmpiW(className, refusedClass().c_str()) == 0) return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_ = nullptr;
};

struct Drained {
    bool quit = false;
    bool box = false;
};

Drained drainQueue() {
    Drained drained;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) drained.quit = true;
    }
    return drained;
}

BOOL CALLBACK noteBox(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770") *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

TEST(ProcessEntry, WindowThatCannotBeMadeEndsWithOne) {
    testsupport::prepareUiThread();
    for (const wchar_t* refused : {L"SysListView32", L"Edit", L"Button"}) {
        SCOPED_TRACE(testing::Message() << "refused: " << std::string(refused, refused + lstrlenW(refused)));
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
        int exitCode = -1;
        {
            MainWindow record(GetModuleHandleW(nullptr));
            CreationRefusal refusal(refused);
            exitCode = runMainWindow(record, SW_SHOWNORMAL);
            EXPECT_EQ(record.window, nullptr);
            EXPECT_TRUE(record.resultList == nullptr || record.folderEdit == nullptr || record.browseButton == nullptr);
        }
        EXPECT_EQ(exitCode, 1);
        bool box = false;
        EnumThreadWindows(GetCurrentThreadId(), noteBox, reinterpret_cast<LPARAM>(&box));
        EXPECT_FALSE(box) << "no message";
        drainQueue();  // Windows sends the refused window a WM_DESTROY, whose quit nobody reads
    }
}

TEST(ProcessEntry, ClassThatCannotBeRegisteredEndsWithOne) {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    ASSERT_TRUE(registerMainWindowClass(GetModuleHandleW(nullptr)));
    MainWindow record(GetModuleHandleW(nullptr));
    EXPECT_EQ(runMainWindow(record, SW_SHOWNORMAL), 1) << "the class is taken already";
    EXPECT_EQ(record.window, nullptr);
    EXPECT_FALSE(drainQueue().quit);
}

}  // namespace
}  // namespace parvelo
