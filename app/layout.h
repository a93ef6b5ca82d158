// Where everything of the main window goes: the controls, the painted parts
// and the bands that the poll ticks repaint, as a pure function of the client
// size and the DPI. Layout, painting and the live-area invalidation all read
// their rectangles from here.
#pragma once

#include <windows.h>

namespace parvelo {

// A length designed at 96 dpi, in pixels at `dpi` (nearest, halves away from zero).
inline int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), 96); }

// The client size in 96-dpi units, never below 660 x 500.
struct LogicalClientSize {
    int width;
    int height;
};
LogicalClientSize logicalClientSize(int clientWidth, int clientHeight, UINT dpi);

// A child control's place in pixels: position and size.
struct ControlPlace {
    int x, y, width, height;
};

struct TileLayout {
    RECT shape;
    RECT caption;
    RECT value;
};

// Every rectangle of the window in pixels; right and bottom are exclusive.
struct WindowLayout {
    ControlPlace folderEdit, browseButton, termEdit, startButton, subfoldersCheck, filterCheck, patternEdit,
        openButton, resultList;

    ControlPlace headerIcon;
    RECT title, creditLine, inputPanel, folderLabel, termLabel;
    TileLayout tiles[3];
    RECT resultPanel, resultLabel, statusLine;
    int panelCorner, tileCorner, buttonCorner, focusInset;

    // Repainted on every poll tick while a search runs.
    RECT counterBand, statusBand;
};
WindowLayout layoutFor(LogicalClientSize size, UINT dpi);

// The result list's three column widths in pixels for its client width and
// the system's vertical scroll-bar width.
struct ColumnWidths {
    int name, hits, folder;
};
ColumnWidths columnWidthsFor(int listClientWidth, int scrollBarWidth, UINT dpi);

}  // namespace parvelo
