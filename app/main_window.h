// The main window's state record: one instance on the stack of wWinMain for
// the whole run; the window finds it through GWLP_USERDATA. The field order
// is the shut-down order (fonts and brush deleted first by the destructor,
// then the worker stopped and joined before progress and results go).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gdi_scope.h"
#include "app/layout.h"
#include "search/progress.h"
#include "search/records.h"
#include "search/wide_text_windows.h"

namespace parvelo {

inline constexpr int IDC_FOLDER = 200;
inline constexpr int IDC_BROWSE = 201;
inline constexpr int IDC_TERM = 202;
inline constexpr int IDC_SUBFOLDERS = 203;
inline constexpr int IDC_FILTER = 204;
inline constexpr int IDC_PATTERN = 205;
inline constexpr int IDC_START = 206;
inline constexpr int IDC_RESULTS = 207;
inline constexpr int IDC_OPEN = 208;
inline constexpr UINT_PTR IDT_POLL = 1;
inline constexpr UINT IDM_LICENCES = 0x1F10;

inline constexpr COLORREF kColorWindow = 0xF8F9F5;
inline constexpr COLORREF kColorPanel = 0xFFFFFF;
inline constexpr COLORREF kColorTile = 0xF2F6E9;
inline constexpr COLORREF kColorBorder = 0xE2E5D6;
inline constexpr COLORREF kColorAccent = 0x606B12;
inline constexpr COLORREF kColorText = 0x323219;
inline constexpr COLORREF kColorMutedText = 0x68694C;
inline constexpr COLORREF kColorDisabledText = 0x939582;

inline constexpr wchar_t kWindowClassName[] = L"ParveloWindow";
inline constexpr wchar_t kProductName[] = L"Parvelo";
inline constexpr wchar_t kStatusReady[] = L"Bereit. Ein Doppelklick öffnet das gefundene PDF.";

class MainWindow {
public:
    explicit MainWindow(HINSTANCE instance) : instance(instance) {}
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window procedure returns for a message whose handler threw,
    // after putting the window back into a usable state.
    LRESULT recoverFromFailure(UINT message) noexcept;

    // Controls, layout, DPI and fonts.
    LRESULT onCreate();
    // Remakes the five fonts for the current dpi and hands uiFont to the controls.
    void createFonts();
    // Places the controls and columns for the client size and dpi; repaints all.
    void layoutControls();
    void onFilterClicked();
    void onDpiChanged(WPARAM wParam, LPARAM lParam);
    void onGetMinMaxInfo(MINMAXINFO& info) const;

    // Painting.
    void paint();
    void drawButton(const DRAWITEMSTRUCT& item);
    LRESULT onControlColor(HDC context) const;
    // Repaints the counter tiles and the status line (after shownStatus or
    // statusText changed); nothing else of the window.
    void invalidateLiveAreas();
    int scale(int logical) const { return scaled(logical, dpi); }
    // Every rectangle of the window for the last layout pass's logical size.
    WindowLayout currentLayout() const { return layoutFor({logicalWidth, logicalHeight}, dpi); }

    // Searching.
    void startSearch();
    void setSearchingState(bool searchingNow);
    void pollProgress();
    void finishSearch();
    // Ends a search whose polling failed, as a search that an unexpected error ended.
    void endSearchAfterError() noexcept;
    void cancelSearch();
    void onClose();
    // A text that fails to be copied leaves the status line empty.
    void setStatusText(const wchar_t* text) noexcept;

    // Result list and opening a file.
    void onNotify(const NMHDR& header);
    void openSelectedFile();
    // The index of the list view's selected row when it names a record of
    // results; empty when nothing is selected or the row lies past the end.
    std::optional<std::size_t> selectedHitIndex() const;

    // Folder chooser.
    void chooseFolder();

    // Licence dialog.
    void addLicenceMenuEntry();
    void showLicenceDialog();

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HWND folderEdit = nullptr;
    HWND browseButton = nullptr;
    HWND termEdit = nullptr;
    HWND subfoldersCheck = nullptr;
    HWND filterCheck = nullptr;
    HWND patternEdit = nullptr;
    HWND startButton = nullptr;
    HWND resultList = nullptr;
    HWND openButton = nullptr;
    HICON headerIcon = nullptr;
    OwnedBrush panelBrush;
    OwnedFont uiFont;
    OwnedFont labelFont;
    OwnedFont titleFont;
    OwnedFont numberFont;
    OwnedFont smallFont;
    std::uint32_t dpi = 96;
    std::int32_t logicalWidth = 0;
    std::int32_t logicalHeight = 0;
    bool searching = false;
    bool closing = false;
    std::wstring statusText = kStatusReady;
    SearchProgress progress;
    SearchStatus shownStatus;
    std::vector<SearchHit> results;
    std::jthread worker;
};

// The window procedure of the class "ParveloWindow".
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class "ParveloWindow" for the module; false when that fails.
bool registerMainWindowClass(HINSTANCE instance);

// Creates the main window (1000 x 720 at the system DPI) for the record,
// whose address becomes the window's user data. Null when creation failed,
// also when WM_CREATE refused.
HWND createMainWindow(MainWindow& record);

// The loop's two Enter rules: Enter in the result list with a valid selection
// opens the selected file; Enter in one of the three edits starts a search
// while none runs. True when the message was consumed.
bool applyEnterRules(MainWindow& record, const MSG& message);

// Runs the thread's message loop until WM_QUIT; the exit code (1 when
// GetMessageW fails).
int runMessageLoop(MainWindow& record);

// Registers the class, creates and shows the window and runs the loop:
// the process exit code (1 when the class or window cannot be made).
int runMainWindow(MainWindow& record, int showCommand);

// The licence dialog's procedure; lParam of WM_INITDIALOG is the module.
INT_PTR CALLBACK licenceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The whole window text of a control; empty when it has none or the call fails.
std::wstring readControlText(HWND control);

}  // namespace parvelo
