// Everything of the main window that is not a child control, and the three
// owner-drawn buttons. Painted straight into the window, no off-screen buffer.
#include "app/main_window.h"

#include <cstdint>
#include <string>

namespace parvelo {

namespace {

// A GDI object made for one shape and deleted right after it.
class ScopedGdiObject {
public:
    explicit ScopedGdiObject(HGDIOBJ object) : object_(object) {}
    ~ScopedGdiObject() {
        if (object_ != nullptr) DeleteObject(object_);
    }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
    HGDIOBJ get() const { return object_; }

private:
    HGDIOBJ object_;
};

// Selects an object into a context and puts the previous one back.
class ScopedSelection {
public:
    ScopedSelection(HDC context, HGDIOBJ object) : context_(context), previous_(SelectObject(context, object)) {}
    ~ScopedSelection() { SelectObject(context_, previous_); }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    HDC context_;
    HGDIOBJ previous_;
};

constexpr UINT kTitleFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr UINT kTopFlags = DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kValueFlags = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kStatusFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

constexpr wchar_t kCreditLine[] = L"Volltextsuche in PDF-Dateien · Text gelesen mit PDFium";

void fillRect(HDC context, const RECT& rect, COLORREF colour) {
    ScopedGdiObject brush(CreateSolidBrush(colour));
    FillRect(context, &rect, static_cast<HBRUSH>(brush.get()));
}

void drawShape(HDC context, const RECT& rect, int corner, COLORREF fill, COLORREF border) {
    ScopedGdiObject brush(CreateSolidBrush(fill));
    ScopedGdiObject pen(CreatePen(PS_SOLID, 1, border));
    ScopedSelection brushSelection(context, brush.get());
    ScopedSelection penSelection(context, pen.get());
    RoundRect(context, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
}  // the pen is selected back before the brush, then both are deleted

void drawText(HDC context, const std::wstring& text, RECT rect, HFONT font, COLORREF colour, UINT flags) {
    ScopedSelection fontSelection(context, font);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, colour);
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

}  // namespace

void MainWindow::paint() {
    PAINTSTRUCT paintInfo{};
    HDC context = BeginPaint(window, &paintInfo);
    const int w = logicalWidth;
    const int h = logicalHeight;
    auto box = [this](int left, int top, int right, int bottom) {
        return RECT{scale(left), scale(top), scale(right), scale(bottom)};
    };

    fillRect(context, paintInfo.rcPaint, kColorWindow);
    if (headerIcon != nullptr) {
        DrawIconEx(context, scale(24), scale(19), headerIcon, scale(49), scale(49), 0, nullptr, DI_NORMAL);
    }

    drawText(context, kProductName, box(84, 12, w - 25, 49), titleFont, kColorText, kTitleFlags);
    drawText(context, kCreditLine, box(86, 49, w - 25, 69), smallFont, kColorMutedText, kTitleFlags);
    drawShape(context, box(24, 80, w - 24, 264), scale(17), kColorPanel, kColorBorder);
    drawText(context, L"Startordner", box(40, 92, 250, 114), labelFont, kColorText, kTopFlags);
    drawText(context, L"Suchbegriff im PDF", box(40, 150, 300, 172), labelFont, kColorText, kTopFlags);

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
    const int r = w - 36;
    for (int i = 0; i < 3; ++i) {
        const int a = (i * r) / 3;
        const int b = ((i + 1) * r) / 3;
        drawShape(context, box(a + 24, 277, b + 12, 344), scale(16), tiles[i].fill, kColorBorder);
        drawText(context, tiles[i].caption, box(a + 39, 285, b + 2, 305), smallFont, kColorMutedText, kTopFlags);
        drawText(context, toWide(decimalText(tiles[i].value)), box(a + 39, 303, b + 2, 339), numberFont,
                 kColorText, kValueFlags);
    }

    drawShape(context, box(24, 356, w - 24, h - 42), scale(17), kColorPanel, kColorBorder);
    drawText(context, L"Trefferliste", box(40, 370, 220, 397), labelFont, kColorText, kTitleFlags);
    drawText(context, statusText, box(26, h - 37, w - 26, h - 8), smallFont, kColorMutedText, kStatusFlags);

    EndPaint(window, &paintInfo);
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

    // White corners outside the rounded shape, like the panel underneath.
    fillRect(item.hDC, item.rcItem, kColorPanel);
    drawShape(item.hDC, item.rcItem, scale(11), fill, border);
    drawText(item.hDC, readControlText(item.hwndItem), item.rcItem, labelFont, caption, kCaptionFlags);
    if (focused) {
        RECT frame = item.rcItem;
        InflateRect(&frame, -scale(4), -scale(4));
        DrawFocusRect(item.hDC, &frame);
    }
}

LRESULT MainWindow::onControlColor(HDC context) const {
    SetTextColor(context, kColorText);
    SetBkColor(context, kColorPanel);
    return reinterpret_cast<LRESULT>(panelBrush);
}

void MainWindow::invalidateLiveAreas() {
    const int w = logicalWidth;
    const int h = logicalHeight;
    const RECT counterBand{scale(24), scale(277), scale(w - 24), scale(345)};
    InvalidateRect(window, &counterBand, FALSE);
    const RECT statusBand{scale(24), scale(h - 41), scale(w - 24), scale(h)};
    InvalidateRect(window, &statusBand, FALSE);
}

}  // namespace parvelo
