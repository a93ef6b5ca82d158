// Everything of the main window that is not a child control, and the three
// owner-drawn buttons. Painted straight into the window, no off-screen buffer.
#include "app/main_window.h"

#include <cstdint>
#include <string>

namespace parvelo {

namespace {

constexpr UINT kTitleFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr UINT kTopFlags = DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kValueFlags = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kStatusFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

constexpr wchar_t kCreditLine[] = L"Volltextsuche in PDF-Dateien · Text gelesen mit PDFium";

void fillRect(HDC context, const RECT& rect, COLORREF colour) {
    const OwnedBrush brush(CreateSolidBrush(colour));
    FillRect(context, &rect, brush.get());
}

void drawShape(HDC context, const RECT& rect, int corner, COLORREF fill, COLORREF border) {
    const OwnedBrush brush(CreateSolidBrush(fill));
    const OwnedPen pen(CreatePen(PS_SOLID, 1, border));
    const SelectionScope brushSelection(context, brush.get());
    const SelectionScope penSelection(context, pen.get());
    RoundRect(context, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
}  // the pen is selected back before the brush, then the pen and the brush are deleted

void drawText(HDC context, const std::wstring& text, RECT rect, const OwnedFont& font, COLORREF colour,
              UINT flags) {
    const SelectionScope fontSelection(context, font.get());
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, colour);
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

}  // namespace

void MainWindow::paint() {
    const PaintSession session(window);
    const HDC context = session.context();
    const WindowLayout layout = currentLayout();

    fillRect(context, session.area(), kColorWindow);
    if (headerIcon != nullptr) {
        const ControlPlace& icon = layout.headerIcon;
        DrawIconEx(context, icon.x, icon.y, headerIcon, icon.width, icon.height, 0, nullptr, DI_NORMAL);
    }

    drawText(context, kProductName, layout.title, titleFont, kColorText, kTitleFlags);
    drawText(context, kCreditLine, layout.creditLine, smallFont, kColorMutedText, kTitleFlags);
    drawShape(context, layout.inputPanel, layout.panelCorner, kColorPanel, kColorBorder);
    drawText(context, L"Startordner", layout.folderLabel, labelFont, kColorText, kTopFlags);
    drawText(context, L"Suchbegriff im PDF", layout.termLabel, labelFont, kColorText, kTopFlags);

    const SearchCounters counters = shownStatus.counters;
    struct Tile {
        const wchar_t* caption;
        std::uint64_t value;
        COLORREF fill;
    };
    const Tile tiles[] = {
        {L"Durchsucht", counters.pdfFilesSearched, kColorPanel},
        {L"Gefundene Dateien", counters.filesFound, kColorTile},
        {L"Gefundene Suchbegriffe", counters.occurrencesFound, kColorTile},
    };
    for (int i = 0; i < 3; ++i) {
        const TileLayout& place = layout.tiles[i];
        drawShape(context, place.shape, layout.tileCorner, tiles[i].fill, kColorBorder);
        drawText(context, tiles[i].caption, place.caption, smallFont, kColorMutedText, kTopFlags);
        drawText(context, toWide(decimalText(tiles[i].value)), place.value, numberFont, kColorText, kValueFlags);
    }

    drawShape(context, layout.resultPanel, layout.panelCorner, kColorPanel, kColorBorder);
    drawText(context, L"Trefferliste", layout.resultLabel, labelFont, kColorText, kTitleFlags);
    drawText(context, statusText, layout.statusLine, smallFont, kColorMutedText, kStatusFlags);
}

void MainWindow::drawButton(const DRAWITEMSTRUCT& item) {
    const bool primary = item.CtlID == static_cast<UINT>(IDC_START) && !searching;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;

    COLORREF fill = kColorTile;
    COLORREF border = kColorBorder;
    COLORREF caption = kColorText;
    if (disabled) {
        fill = kColorWindow;
        border = kColorBorder;
        caption = kColorDisabledText;
    } else if (primary) {
        fill = border = pressed ? kColorText : kColorAccent;
        caption = kColorPanel;
    } else if (pressed) {
        fill = border = kColorBorder;
    }

    const WindowLayout layout = currentLayout();
    // White corners outside the rounded shape, like the panel underneath.
    fillRect(item.hDC, item.rcItem, kColorPanel);
    drawShape(item.hDC, item.rcItem, layout.buttonCorner, fill, border);
    drawText(item.hDC, readControlText(item.hwndItem), item.rcItem, labelFont, caption, kCaptionFlags);
    if (focused) {
        RECT frame = item.rcItem;
        InflateRect(&frame, -layout.focusInset, -layout.focusInset);
        DrawFocusRect(item.hDC, &frame);
    }
}

LRESULT MainWindow::onControlColor(HDC context) const {
    SetTextColor(context, kColorText);
    SetBkColor(context, kColorPanel);
    return reinterpret_cast<LRESULT>(panelBrush.get());
}

void MainWindow::invalidateLiveAreas() {
    const WindowLayout layout = currentLayout();
    InvalidateRect(window, &layout.counterBand, FALSE);
    InvalidateRect(window, &layout.statusBand, FALSE);
}

}  // namespace parvelo
