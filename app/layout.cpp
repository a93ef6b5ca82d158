// Layout numbers are designed at 96 dpi; each expression is scaled as a
// whole, so s(W - 183) and not s(W) - s(183).
#include "app/layout.h"

#include <algorithm>

namespace parvelo {

LogicalClientSize logicalClientSize(int clientWidth, int clientHeight, UINT dpi) {
    const int perInch = static_cast<int>(dpi);
    return {std::max(MulDiv(clientWidth, 96, perInch), 660), std::max(MulDiv(clientHeight, 96, perInch), 500)};
}

WindowLayout layoutFor(LogicalClientSize size, UINT dpi) {
    const int w = size.width;
    const int h = size.height;
    auto s = [dpi](int logical) { return scaled(logical, dpi); };
    auto place = [&s](int x, int y, int width, int height) {
        return ControlPlace{s(x), s(y), s(width), s(height)};
    };
    auto box = [&s](int left, int top, int right, int bottom) {
        return RECT{s(left), s(top), s(right), s(bottom)};
    };

    WindowLayout layout{};
    layout.folderEdit = place(40, 116, std::max(w - 236, 1), 27);
    layout.browseButton = place(w - 183, 113, 143, 33);
    layout.termEdit = place(40, 174, std::max(w - 236, 1), 27);
    layout.startButton = place(w - 183, 171, 143, 33);
    layout.subfoldersCheck = place(40, 220, 207, 27);
    layout.filterCheck = place(263, 220, 145, 27);
    layout.patternEdit = place(418, 220, std::max(w - 458, 1), 27);
    layout.openButton = place(w - 149, 366, 110, 31);
    layout.resultList = place(38, 405, std::max(w - 76, 1), std::max(h - 463, 1));

    layout.headerIcon = place(24, 19, 49, 49);
    layout.title = box(84, 12, w - 25, 49);
    layout.creditLine = box(86, 49, w - 25, 69);
    layout.inputPanel = box(24, 80, w - 24, 264);
    layout.folderLabel = box(40, 92, 250, 114);
    layout.termLabel = box(40, 150, 300, 172);

    // Three tiles from 24 to W - 24, 12 apart.
    const int r = w - 36;
    for (int i = 0; i < 3; ++i) {
        const int a = (i * r) / 3;
        const int b = ((i + 1) * r) / 3;
        layout.tiles[i] = {box(a + 24, 277, b + 12, 344), box(a + 39, 285, b + 2, 305), box(a + 39, 303, b + 2, 339)};
    }

    layout.resultPanel = box(24, 356, w - 24, h - 42);
    layout.resultLabel = box(40, 370, 220, 397);
    layout.statusLine = box(26, h - 37, w - 26, h - 8);
    layout.panelCorner = s(17);
    layout.tileCorner = s(16);
    layout.buttonCorner = s(11);
    layout.focusInset = s(4);

    // The counter band reaches one row below the tiles (344); the status band
    // from just below the result panel to the bottom of the logical client area.
    layout.counterBand = box(24, 277, w - 24, 345);
    layout.statusBand = box(24, h - 41, w - 24, h);
    return layout;
}

ColumnWidths columnWidthsFor(int listClientWidth, int scrollBarWidth, UINT dpi) {
    // The scroll bar's width is kept free whether or not one shows.
    const int available = std::max(listClientWidth - scrollBarWidth, scaled(360, dpi));
    const int hits = scaled(82, dpi);
    const int rest = available - hits;
    const int name = rest * 47 / 100;
    return {name, hits, rest - name};
}

}  // namespace parvelo
