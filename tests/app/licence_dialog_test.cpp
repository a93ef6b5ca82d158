// The licence dialog from the system menu, and the resources that the
// program carries: dialog template, licence text, icon group, manifest and
// version block.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "resources/resource.h"
#include "tests/app/window_test_support.h"

namespace parvelo {
namespace {

using testsupport::WindowUnderTest;

std::string_view resourceBytes(LPCWSTR type, int id, HMODULE module = GetModuleHandleW(nullptr)) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(module, found));
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

std::wstring licenceText() {
    const std::string_view bytes = resourceBytes(RT_RCDATA, IDR_LICENCE_TEXT);
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    return text;
}

std::vector<std::string> splitCrLf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2) {
        lines.emplace_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the last line ends with CR LF";
    return lines;
}

// What the dialog showed when it was found, before the closing action.
struct SeenDialog {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    std::wstring buttonText;
    HWND focus = nullptr;
    bool active = false;
    HWND edit = nullptr;
    LONG_PTR dialogStyle = 0;
    LONG_PTR editStyle = 0;
    LONG_PTR buttonStyle = 0;
};

// Drives the next dialog that this thread shows: a thread timer, dispatched
// by the dialog's own modal loop, records what the dialog shows and closes it
// the given way. A dialog still open ten seconds later is ended by force and
// reported, so that a way that does not close it fails instead of hanging.
class DialogDriver {
public:
    using Close = std::function<void(HWND dialog)>;
    explicit DialogDriver(Close close) : close_(std::move(close)) {
        active_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &DialogDriver::onTimer);
    }
    ~DialogDriver() {
        KillTimer(nullptr, timer_);
        active_ = nullptr;
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    const SeenDialog& seen() const { return seen_; }
    bool forced() const { return forced_; }

    static Close pressButton(int id) {
        return [id](HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    }

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        DialogDriver* self = active_;
        if (self == nullptr) return;
        const HWND dialog = testsupport::findThreadDialog();
        if (dialog == nullptr) return;
        if (self->seen_.found) {
            if (GetTickCount() - self->closedAt_ > 10000 && !self->forced_) {
                self->forced_ = true;
                EndDialog(dialog, 0);
            }
            return;
        }
        self->observe(dialog);
        // Another test program may hold the activation; a click needs an active dialog.
        SetActiveWindow(dialog);
        self->closedAt_ = GetTickCount();
        self->close_(dialog);
    }

    void observe(HWND dialog) {
        seen_.found = true;
        seen_.caption = readControlText(dialog);
        seen_.edit = GetDlgItem(dialog, IDC_LICENCE_TEXT);
        seen_.text = readControlText(seen_.edit);
        seen_.buttonText = readControlText(GetDlgItem(dialog, IDOK));
        seen_.focus = GetFocus();
        seen_.active = GetActiveWindow() == dialog;
        seen_.dialogStyle = GetWindowLongPtrW(dialog, GWL_STYLE);
        seen_.editStyle = GetWindowLongPtrW(seen_.edit, GWL_STYLE);
        seen_.buttonStyle = GetWindowLongPtrW(GetDlgItem(dialog, IDOK), GWL_STYLE);
        // Typing changes nothing: the edit is read-only.
        SendMessageW(seen_.edit, WM_CHAR, L'x', 0);
        if (readControlText(seen_.edit) != seen_.text) seen_.text = L"changed by typing";
    }

    Close close_;
    SeenDialog seen_;
    bool forced_ = false;
    DWORD closedAt_ = 0;
    UINT_PTR timer_ = 0;
    static inline DialogDriver* active_ = nullptr;
};

class LicenceDialog : public ::testing::Test {};

TEST_F(LicenceDialog, OpensWithTheWholeTextAndClosesEveryWay) {
    WindowUnderTest window;
    struct Way {
        const char* name;
        std::function<void(HWND)> close;
    };
    const Way ways[] = {
        {"Enter", [](HWND dialog) { PostMessageW(GetDlgItem(dialog, IDC_LICENCE_TEXT), WM_KEYDOWN, VK_RETURN, 0); }},
        {"Escape", [](HWND dialog) { PostMessageW(GetDlgItem(dialog, IDC_LICENCE_TEXT), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"button", [](HWND dialog) { PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); }},
        {"close box", [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    const std::wstring expected = licenceText();
    ASSERT_GT(expected.size(), 100000u);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        DialogDriver driver(way.close);
        const INT_PTR result = DialogBoxParamW(window->instance, MAKEINTRESOURCEW(IDD_LICENCES), window->window,
                                               licenceDialogProc, reinterpret_cast<LPARAM>(window->instance));
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(driver.forced()) << "the dialog did not close";
        const SeenDialog& seen = driver.seen();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, L"Drittanbieter-Lizenzen");
        EXPECT_EQ(seen.text.size(), expected.size());
        EXPECT_TRUE(seen.text == expected) << "the whole text, unchanged";
        if (seen.active) {
            EXPECT_EQ(seen.focus, seen.edit) << "the first control has the focus";
        }
        EXPECT_EQ(seen.buttonText, L"Schließen");
        // The dialog manager turns the edit's WS_BORDER into a client edge.
        const LONG_PTR editStyles =
            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
        EXPECT_EQ(seen.editStyle & editStyles, editStyles);
        EXPECT_EQ(seen.editStyle & (WS_HSCROLL | ES_AUTOHSCROLL), 0) << "long lines wrap";
        EXPECT_EQ(seen.buttonStyle & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        EXPECT_EQ(seen.dialogStyle & (WS_POPUP | WS_CAPTION | WS_SYSMENU), WS_POPUP | WS_CAPTION | WS_SYSMENU);
    }
}

TEST_F(LicenceDialog, SystemCommandsF10ToF1FOpenIt) {
    WindowUnderTest window;
    for (WPARAM command : {WPARAM{0x1F10}, WPARAM{0x1F13}, WPARAM{0x1F1F}}) {
        DialogDriver driver(DialogDriver::pressButton(IDCANCEL));
        EXPECT_EQ(SendMessageW(window->window, WM_SYSCOMMAND, command, 0), 0);
        EXPECT_TRUE(driver.seen().found) << command;
        EXPECT_FALSE(driver.forced());
        EXPECT_EQ(driver.seen().caption, L"Drittanbieter-Lizenzen");
        EXPECT_TRUE(IsWindowEnabled(window->window)) << "enabled again after the dialog";
    }
    // 0x1F20 is another command: default processing, no dialog.
    DialogDriver driver(DialogDriver::pressButton(IDOK));
    EXPECT_EQ(SendMessageW(window->window, WM_SYSCOMMAND, 0x1F20, 0), 0);
    testsupport::pumpFor(window.record, 100);
    EXPECT_FALSE(driver.seen().found);
}

TEST_F(LicenceDialog, WithoutTheTextResourceTheEditStaysEmpty) {
    WindowUnderTest window;
    DialogDriver driver(DialogDriver::pressButton(IDOK));
    // The template from the program, the text looked up in a module without it.
    const INT_PTR result =
        DialogBoxParamW(window->instance, MAKEINTRESOURCEW(IDD_LICENCES), window->window, licenceDialogProc,
                        reinterpret_cast<LPARAM>(GetModuleHandleW(L"kernel32.dll")));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(driver.seen().found);
    EXPECT_EQ(driver.seen().text, L"");
}

TEST(Resources, LicenceTextHasItsStructure) {
    const std::string_view bytes = resourceBytes(RT_RCDATA, IDR_LICENCE_TEXT);
    ASSERT_GT(bytes.size(), 100000u);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    EXPECT_EQ(bytes.find('\0'), std::string_view::npos);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                  nullptr, 0),
              0)
        << "valid UTF-8";

    const std::vector<std::string> lines = splitCrLf(bytes);
    ASSERT_GT(lines.size(), 2000u);
    EXPECT_EQ(lines[0], "Parvelo \xE2\x80\x93 Drittanbieter-Lizenzen");
    // The version that the build read from the linked library's own record.
    EXPECT_EQ(lines[1], "PDFium " PARVELO_PDFIUM_VERSION);
    EXPECT_EQ(lines[2], "https://github.com/bblanchon/pdfium-binaries/releases/tag/chromium/" PARVELO_PDFIUM_BUILD);
    EXPECT_EQ(lines[3], "");

    const std::string rule(62, '=');
    std::vector<std::string> titles;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i] == rule && lines[i + 2] == rule) titles.push_back(lines[i + 1]);
    }
    const std::vector<std::string> expected = {
        "LICENSE",         "abseil.txt",     "agg23.txt",         "fast_float.txt",    "freetype.txt", "icu.txt",
        "lcms.txt",        "libjpeg_turbo.ijg", "libjpeg_turbo.md", "libopenjpeg.txt", "libpng.txt",   "libtiff.txt",
        "llvm-libc.txt",   "pdfium.txt",     "simdutf.txt",       "zlib.txt"};
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(lines[4], rule);
    EXPECT_NE(lines[7].find("Benoit Blanchon"), std::string::npos) << "the distribution's own licence first";
    EXPECT_NE(lines.back(), "");
}

// Reads little-endian fields of a resource in order.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint16_t word() {
        std::uint16_t value = 0;
        std::memcpy(&value, bytes_.data() + at_, 2);
        at_ += 2;
        return value;
    }
    std::uint32_t dword() {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes_.data() + at_, 4);
        at_ += 4;
        return value;
    }
    std::wstring string() {
        std::wstring text;
        for (std::uint16_t c; (c = word()) != 0;) text.push_back(static_cast<wchar_t>(c));
        return text;
    }
    void alignDword() { at_ = (at_ + 3) & ~std::size_t{3}; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

TEST(Resources, DialogTemplateIsTheExtendedOne) {
    Reader reader(resourceBytes(RT_DIALOG, IDD_LICENCES));
    EXPECT_EQ(reader.word(), 1);
    EXPECT_EQ(reader.word(), 0xFFFF);
    EXPECT_EQ(reader.dword(), 0u);  // help id
    EXPECT_EQ(reader.dword(), 0u);  // extended style
    EXPECT_EQ(reader.dword(),
              static_cast<std::uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER));
    EXPECT_EQ(reader.word(), 2);  // controls
    for (int expected : {0, 0, 370, 255}) EXPECT_EQ(static_cast<std::int16_t>(reader.word()), expected);
    EXPECT_EQ(reader.word(), 0);  // no menu
    EXPECT_EQ(reader.word(), 0);  // the standard dialog class
    EXPECT_EQ(reader.string(), L"Drittanbieter-Lizenzen");
    EXPECT_EQ(reader.word(), 9);  // points
    EXPECT_EQ(reader.word(), 0);  // weight
    const std::uint16_t italicAndCharset = reader.word();
    EXPECT_EQ(italicAndCharset & 0xFF, 0);
    EXPECT_EQ(italicAndCharset >> 8, DEFAULT_CHARSET);
    EXPECT_EQ(reader.string(), L"Segoe UI");

    struct Item {
        std::uint32_t style;
        int x, y, cx, cy;
        std::uint32_t id;
        std::uint16_t classOrdinal;
        const wchar_t* text;
    } const items[] = {
        {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
         8, 8, 354, 216, IDC_LICENCE_TEXT, 0x0081, L""},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 303, 232, 59, 15, IDOK, 0x0080, L"Schließen"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        reader.alignDword();
        EXPECT_EQ(reader.dword(), 0u);  // help id
        EXPECT_EQ(reader.dword(), 0u);  // extended style
        EXPECT_EQ(reader.dword(), item.style);
        for (int expected : {item.x, item.y, item.cx, item.cy}) {
            EXPECT_EQ(static_cast<std::int16_t>(reader.word()), expected);
        }
        EXPECT_EQ(reader.dword(), item.id);
        EXPECT_EQ(reader.word(), 0xFFFF) << "a predefined class";
        EXPECT_EQ(reader.word(), item.classOrdinal);
        EXPECT_EQ(reader.string(), item.text);
        EXPECT_EQ(reader.word(), 0) << "no creation data";
    }
}

TEST(Resources, IconGroupHasTenPngImages) {
    Reader group(resourceBytes(RT_GROUP_ICON, IDI_APP));
    EXPECT_EQ(group.word(), 0);
    EXPECT_EQ(group.word(), 1);
    ASSERT_EQ(group.word(), 10);
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(sizes[index]);
        const std::uint16_t widthHeight = group.word();
        EXPECT_EQ(widthHeight & 0xFF, sizes[index] % 256);
        EXPECT_EQ(widthHeight >> 8, sizes[index] % 256);
        group.word();  // colour count, reserved
        EXPECT_EQ(group.word(), 1);   // planes
        EXPECT_EQ(group.word(), 32);  // bits per pixel
        const std::uint32_t size = group.dword();
        const std::uint16_t id = group.word();
        EXPECT_EQ(id, index + 1);
        const std::string_view image = resourceBytes(RT_ICON, id);
        EXPECT_EQ(image.size(), size);
        ASSERT_GE(image.size(), 26u);
        EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1A\n", 8));
        // IHDR: width, height, 8 bits per channel, colour type 6 (RGBA).
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(image[at]); };
        EXPECT_EQ((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), sizes[index]);
        EXPECT_EQ((byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23), sizes[index]);
        EXPECT_EQ(byte(24), 8);
        EXPECT_EQ(byte(25), 6);
    }
}

BOOL CALLBACK collectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
    return TRUE;
}

BOOL CALLBACK collectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR languages) {
    EnumResourceLanguagesW(module, type, name, collectLanguage, languages);
    return TRUE;
}

TEST(Resources, EveryEntryIsLanguage1033AndTheManifestAndVersionSayWhatTheyMust) {
    std::vector<WORD> languages;
    for (LPCWSTR type : {RT_ICON, RT_GROUP_ICON, RT_DIALOG, RT_RCDATA, RT_MANIFEST, RT_VERSION}) {
        EnumResourceNamesW(GetModuleHandleW(nullptr), type, collectName, reinterpret_cast<LONG_PTR>(&languages));
    }
    EXPECT_EQ(languages.size(), 10u + 1 + 1 + 1 + 1 + 1);
    for (WORD language : languages) EXPECT_EQ(language, 1033);

    const std::string manifest(resourceBytes(RT_MANIFEST, 1));
    for (const char* needle :
         {"name=\"Parvelo\" version=\"1.0.1.0\" processorArchitecture=\"amd64\"",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "publicKeyToken=\"6595b64144ccf1df\"",
          "level=\"asInvoker\" uiAccess=\"false\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
          ">PerMonitorV2</dpiAwareness>", ">true</longPathAware>", "<description>Parvelo</description>"}) {
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
    }

    HMODULE versionDll = LoadLibraryW(L"version.dll");
    ASSERT_NE(versionDll, nullptr);
    using Query = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(versionDll, "VerQueryValueW")));
    ASSERT_NE(query, nullptr);
    const std::string_view block = resourceBytes(RT_VERSION, 1);
    std::string copy(block);
    copy.resize(copy.size() * 2);  // room for the query's own conversions

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(query(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x40004u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);

    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } strings[] = {{L"FileDescription", L"Parvelo"}, {L"FileVersion", L"1.0.1"},
                   {L"InternalName", L"Parvelo"},    {L"OriginalFilename", L"Parvelo.exe"},
                   {L"ProductName", L"Parvelo"},     {L"ProductVersion", L"1.0.1"},
                   {L"CompanyName", nullptr}};
    for (const auto& entry : strings) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040704b0\\") + entry.key;
        ASSERT_TRUE(query(copy.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) << path.c_str();
        if (entry.value != nullptr) {
            EXPECT_STREQ(value, entry.value);
        }
    }
    WORD* translation = nullptr;
    ASSERT_TRUE(query(copy.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1200);
    FreeLibrary(versionDll);
}

}  // namespace
}  // namespace parvelo
