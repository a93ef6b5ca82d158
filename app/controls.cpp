// The nine controls, their fonts and their places at every size and DPI.
#include "app/main_window.h"

#include <commctrl.h>

#include <utility>

#include "resources/resource.h"

namespace parvelo {

namespace {

struct ControlSpec {
    HWND MainWindow::*field;
    int id;
    const wchar_t* className;
    DWORD extendedStyle;
    DWORD style;
    const wchar_t* text;
};

// Creation order is the Tab order.
constexpr ControlSpec kControls[] = {
    {&MainWindow::folderEdit, IDC_FOLDER, L"EDIT", WS_EX_CLIENTEDGE, ES_AUTOHSCROLL, L""},
    {&MainWindow::browseButton, IDC_BROWSE, L"BUTTON", 0, BS_OWNERDRAW, L"Ordner wählen …"},
    {&MainWindow::termEdit, IDC_TERM, L"EDIT", WS_EX_CLIENTEDGE, ES_AUTOHSCROLL, L""},
    {&MainWindow::startButton, IDC_START, L"BUTTON", 0, BS_OWNERDRAW, L"Suche starten"},
    {&MainWindow::subfoldersCheck, IDC_SUBFOLDERS, L"BUTTON", 0, BS_AUTOCHECKBOX, L"Unterordner durchsuchen"},
    {&MainWindow::filterCheck, IDC_FILTER, L"BUTTON", 0, BS_AUTOCHECKBOX, L"Dateinamen filtern"},
    {&MainWindow::patternEdit, IDC_PATTERN, L"EDIT", WS_EX_CLIENTEDGE, ES_AUTOHSCROLL, L""},
    {&MainWindow::resultList, IDC_RESULTS, WC_LISTVIEWW, 0,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | LVS_NOSORTHEADER, L""},
    {&MainWindow::openButton, IDC_OPEN, L"BUTTON", 0, BS_OWNERDRAW, L"PDF öffnen"},
};

struct FontSpec {
    OwnedFont MainWindow::*field;
    int height;
    int weight;
};

constexpr FontSpec kFonts[] = {
    {&MainWindow::uiFont, 15, FW_NORMAL},
    {&MainWindow::labelFont, 15, FW_SEMIBOLD},
    {&MainWindow::titleFont, 29, FW_SEMIBOLD},
    {&MainWindow::numberFont, 25, FW_SEMIBOLD},
    {&MainWindow::smallFont, 13, FW_NORMAL},
};

struct ColumnSpec {
    const wchar_t* heading;
    int format;
};

constexpr ColumnSpec kColumns[] = {
    {L"PDF-Datei", LVCFMT_LEFT},
    {L"Treffer", LVCFMT_RIGHT},
    {L"Ordner", LVCFMT_LEFT},
};

void setCueBanner(HWND edit, const wchar_t* cue) {
    SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(cue));
}

}  // namespace

LRESULT MainWindow::onCreate() {
    addLicenceMenuEntry();
    dpi = GetDpiForWindow(window);
    panelBrush = OwnedBrush(CreateSolidBrush(kColorPanel));
    headerIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 64, 64, LR_SHARED));

    bool allMade = true;
    for (const ControlSpec& spec : kControls) {
        HWND control = CreateWindowExW(spec.extendedStyle, spec.className, spec.text,
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | spec.style, 0, 0, 0, 0, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance, nullptr);
        this->*spec.field = control;
        allMade = allMade && control != nullptr;
    }
    if (!allMade) return -1;

    SendMessageW(folderEdit, EM_LIMITTEXT, 0x7FFF, 0);
    SendMessageW(termEdit, EM_LIMITTEXT, 240, 0);
    SendMessageW(patternEdit, EM_LIMITTEXT, 260, 0);
    setCueBanner(folderEdit, L"Pfad eingeben oder Ordner wählen");
    setCueBanner(termEdit, L"z. B. map*969");
    setCueBanner(patternEdit, L"z. B. Dok*");
    SendMessageW(subfoldersCheck, BM_SETCHECK, BST_CHECKED, 0);
    EnableWindow(patternEdit, FALSE);
    EnableWindow(openButton, FALSE);

    // Mask 0: exactly these extended styles, every other one off.
    SendMessageW(resultList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
    SendMessageW(resultList, LVM_SETBKCOLOR, 0, kColorPanel);
    SendMessageW(resultList, LVM_SETTEXTBKCOLOR, 0, kColorPanel);
    SendMessageW(resultList, LVM_SETTEXTCOLOR, 0, kColorText);
    for (int index = 0; index < 3; ++index) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = kColumns[index].format;
        column.cx = 0;
        column.pszText = const_cast<wchar_t*>(kColumns[index].heading);
        SendMessageW(resultList, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    }

    createFonts();
    layoutControls();
    SetFocus(folderEdit);
    return SetTimer(window, IDT_POLL, 125, nullptr) != 0 ? 0 : -1;
}

void MainWindow::createFonts() {
    // The old set goes before the new one is made.
    for (const FontSpec& spec : kFonts) (this->*spec.field).reset();
    for (const FontSpec& spec : kFonts) {
        // A negative height asks for the character height, not the cell height.
        this->*spec.field = OwnedFont(
            CreateFontW(-scale(spec.height), 0, 0, 0, spec.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        L"Segoe UI"));
    }
    for (const ControlSpec& spec : kControls) {
        if (this->*spec.field != nullptr) {
            SendMessageW(this->*spec.field, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont.get()), TRUE);
        }
    }
    // Margins after the font: WM_SETFONT resets an edit's margins.
    const int margin = scale(8);
    for (HWND edit : {folderEdit, termEdit, patternEdit}) {
        if (edit != nullptr) SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
    }
}

void MainWindow::layoutControls() {
    if (resultList == nullptr) return;

    RECT client{};
    GetClientRect(window, &client);
    const LogicalClientSize size = logicalClientSize(client.right - client.left, client.bottom - client.top, dpi);
    logicalWidth = size.width;
    logicalHeight = size.height;
    const WindowLayout layout = layoutFor(size, dpi);

    // The open button is moved before the list view.
    const std::pair<HWND, ControlPlace> placements[] = {
        {folderEdit, layout.folderEdit},
        {browseButton, layout.browseButton},
        {termEdit, layout.termEdit},
        {startButton, layout.startButton},
        {subfoldersCheck, layout.subfoldersCheck},
        {filterCheck, layout.filterCheck},
        {patternEdit, layout.patternEdit},
        {openButton, layout.openButton},
        {resultList, layout.resultList},
    };
    // Without copying bits: a moved control is repainted whole. Copying would
    // carry its old pixels along, and where an edit has just grown over a
    // button's old place those are the edit's.
    for (const auto& [control, place] : placements) {
        if (control != nullptr) {
            SetWindowPos(control, nullptr, place.x, place.y, place.width, place.height,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        }
    }

    RECT listClient{};
    GetClientRect(resultList, &listClient);
    const ColumnWidths widths = columnWidthsFor(listClient.right - listClient.left,
                                                GetSystemMetricsForDpi(SM_CXVSCROLL, dpi), dpi);
    SendMessageW(resultList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(widths.name, 0));
    SendMessageW(resultList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(widths.hits, 0));
    SendMessageW(resultList, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(widths.folder, 0));

    InvalidateRect(window, nullptr, FALSE);
}

void MainWindow::onFilterClicked() {
    EnableWindow(patternEdit, SendMessageW(filterCheck, BM_GETCHECK, 0, 0) == BST_CHECKED);
    if (SendMessageW(filterCheck, BM_GETCHECK, 0, 0) == BST_CHECKED) SetFocus(patternEdit);
}

void MainWindow::onDpiChanged(WPARAM wParam, LPARAM lParam) {
    dpi = HIWORD(wParam);
    createFonts();
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layoutControls();
}

void MainWindow::onGetMinMaxInfo(MINMAXINFO& info) const {
    // The window's DPI now, which may run ahead of the stored one during a move.
    const int current = static_cast<int>(GetDpiForWindow(window));
    info.ptMinTrackSize.x = MulDiv(690, current, 96);
    info.ptMinTrackSize.y = MulDiv(620, current, 96);
}

}  // namespace parvelo
