// The window's layout worked out by hand at a few sizes and DPIs, as
// literal pixels. s(v) = v x dpi / 96 to the nearest, halves upward, each
// expression scaled whole; e.g. at 144 dpi with W = 1000 the browse button's
// x is s(1000 - 183) = s(817) = 1225.5 -> 1226.
#pragma once

#include <windows.h>

#include <ostream>

namespace parvelo::testsupport {

struct Place {
    int x, y, width, height;
    friend bool operator==(const Place&, const Place&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height;
}

struct Box {
    int left, top, right, bottom;
    friend bool operator==(const Box&, const Box&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

inline Box toBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The nine controls in the order they are moved.
struct ControlPlaces {
    Place folderEdit, browseButton, termEdit, startButton, subfoldersCheck, filterCheck, patternEdit, openButton,
        resultList;
};

struct WorkedLayout {
    const char* name;
    UINT dpi;
    int clientWidth, clientHeight;  // pixels
    int logicalWidth, logicalHeight;
    ControlPlaces controls;
    Box tileShapes[3];
    Box counterBand, statusBand;
};

// Controls, tile shapes and the two repaint bands.
inline const WorkedLayout kWorkedLayouts[] = {
    // W = 660, H = 600: s is the identity.
    {"96 dpi, 660 x 600",
     96, 660, 600, 660, 600,
     {{40, 116, 424, 27}, {477, 113, 143, 33}, {40, 174, 424, 27}, {477, 171, 143, 33}, {40, 220, 207, 27},
      {263, 220, 145, 27}, {418, 220, 202, 27}, {511, 366, 110, 31}, {38, 405, 584, 137}},
     {{24, 277, 220, 344}, {232, 277, 428, 344}, {440, 277, 636, 344}},
     {24, 277, 636, 345}, {24, 559, 636, 600}},
    // Below 660 x 500 logical: placed as for 660 x 500.
    {"96 dpi, 500 x 400",
     96, 500, 400, 660, 500,
     {{40, 116, 424, 27}, {477, 113, 143, 33}, {40, 174, 424, 27}, {477, 171, 143, 33}, {40, 220, 207, 27},
      {263, 220, 145, 27}, {418, 220, 202, 27}, {511, 366, 110, 31}, {38, 405, 584, 37}},
     {{24, 277, 220, 344}, {232, 277, 428, 344}, {440, 277, 636, 344}},
     {24, 277, 636, 345}, {24, 459, 636, 500}},
    // W = 1000, H = 700; tiles 24 to 333, 345 to 654, 666 to 976.
    {"96 dpi, 1000 x 700",
     96, 1000, 700, 1000, 700,
     {{40, 116, 764, 27}, {817, 113, 143, 33}, {40, 174, 764, 27}, {817, 171, 143, 33}, {40, 220, 207, 27},
      {263, 220, 145, 27}, {418, 220, 542, 27}, {851, 366, 110, 31}, {38, 405, 924, 237}},
     {{24, 277, 333, 344}, {345, 277, 654, 344}, {666, 277, 976, 344}},
     {24, 277, 976, 345}, {24, 659, 976, 700}},
    // W = 1100 x 96 / 120 = 880, H = 720; s(v) = 1.25 v. Tiles: R = 844,
    // b = 281, 562, 844.
    {"120 dpi, 1100 x 900",
     120, 1100, 900, 880, 720,
     {{50, 145, 805, 34}, {871, 141, 179, 41}, {50, 218, 805, 34}, {871, 214, 179, 41}, {50, 275, 259, 34},
      {329, 275, 181, 34}, {523, 275, 528, 34}, {914, 458, 138, 39}, {48, 506, 1005, 321}},
     {{30, 346, 366, 430}, {381, 346, 718, 430}, {733, 346, 1070, 430}},
     {30, 346, 1070, 431}, {30, 849, 1070, 900}},
    // W = 1500 x 96 / 144 = 1000, H = 1000 x 96 / 144 = 666.7 -> 667;
    // s(v) = 1.5 v. Tiles: R = 964, b = 321, 642, 964.
    {"144 dpi, 1500 x 1000",
     144, 1500, 1000, 1000, 667,
     {{60, 174, 1146, 41}, {1226, 170, 215, 50}, {60, 261, 1146, 41}, {1226, 257, 215, 50}, {60, 330, 311, 41},
      {395, 330, 218, 41}, {627, 330, 813, 41}, {1277, 549, 165, 47}, {57, 608, 1386, 306}},
     {{36, 416, 500, 516}, {518, 416, 981, 516}, {999, 416, 1464, 516}},
     {36, 416, 1464, 518}, {36, 939, 1464, 1001}},
    // W = 1111 x 96 / 144 = 740.7 -> 741, H = 518. Tiles: R = 705, b = 235, 470, 705.
    {"144 dpi, 1111 x 777",
     144, 1111, 777, 741, 518,
     {{60, 174, 758, 41}, {837, 170, 215, 50}, {60, 261, 758, 41}, {837, 257, 215, 50}, {60, 330, 311, 41},
      {395, 330, 218, 41}, {627, 330, 425, 41}, {888, 549, 165, 47}, {57, 608, 998, 83}},
     {{36, 416, 371, 516}, {389, 416, 723, 516}, {741, 416, 1076, 516}},
     {36, 416, 1076, 518}, {36, 716, 1076, 777}},
};

// The painted parts that the table above leaves out. The first entry of each
// DPI is the size at which the painting tests show the window.
struct WorkedPainting {
    const char* name;
    UINT dpi;
    int clientWidth, clientHeight;  // pixels
    int logicalWidth, logicalHeight;
    Place headerIcon;
    Box title, creditLine, inputPanel, folderLabel, termLabel;
    Box tileCaptions[3], tileValues[3];
    Box resultPanel, resultLabel, statusLine;
    int panelCorner, tileCorner, buttonCorner, focusInset;
};

inline const WorkedPainting kWorkedPaintings[] = {
    // Tiles: R = 964, a = 0, 321, 642, b = 321, 642, 964.
    {"96 dpi, 1000 x 700", 96, 1000, 700, 1000, 700,
     {24, 19, 49, 49},
     {84, 12, 975, 49}, {86, 49, 975, 69}, {24, 80, 976, 264}, {40, 92, 250, 114}, {40, 150, 300, 172},
     {{39, 285, 323, 305}, {360, 285, 644, 305}, {681, 285, 966, 305}},
     {{39, 303, 323, 339}, {360, 303, 644, 339}, {681, 303, 966, 339}},
     {24, 356, 976, 658}, {40, 370, 220, 397}, {26, 663, 974, 692},
     17, 16, 11, 4},
    // s(v) = 1.25 v; tiles: R = 844, a = 0, 281, 562, b = 281, 562, 844.
    {"120 dpi, 1100 x 900", 120, 1100, 900, 880, 720,
     {30, 24, 61, 61},
     {105, 15, 1069, 61}, {108, 61, 1069, 86}, {30, 100, 1070, 330}, {50, 115, 313, 143}, {50, 188, 375, 215},
     {{49, 356, 354, 381}, {400, 356, 705, 381}, {751, 356, 1058, 381}},
     {{49, 379, 354, 424}, {400, 379, 705, 424}, {751, 379, 1058, 424}},
     {30, 445, 1070, 848}, {50, 463, 275, 496}, {33, 854, 1068, 890},
     21, 20, 14, 5},
    // s(v) = 1.5 v; the icon 74 x 74 at (36, 29), corners 26, 24 and 17, the focus frame 6 inside.
    {"144 dpi, 1500 x 1000", 144, 1500, 1000, 1000, 667,
     {36, 29, 74, 74},
     {126, 18, 1463, 74}, {129, 74, 1463, 104}, {36, 120, 1464, 396}, {60, 138, 375, 171}, {60, 225, 450, 258},
     {{59, 428, 485, 458}, {540, 428, 966, 458}, {1022, 428, 1449, 458}},
     {{59, 455, 485, 509}, {540, 455, 966, 509}, {1022, 455, 1449, 509}},
     {36, 534, 1464, 938}, {60, 555, 330, 596}, {39, 945, 1461, 989},
     26, 24, 17, 6},
    // Tiles 24 to 220, 232 to 428, 440 to 636; their texts 39 to 210, 247 to 418, 455 to 626.
    {"96 dpi, 660 x 600", 96, 660, 600, 660, 600,
     {24, 19, 49, 49},
     {84, 12, 635, 49}, {86, 49, 635, 69}, {24, 80, 636, 264}, {40, 92, 250, 114}, {40, 150, 300, 172},
     {{39, 285, 210, 305}, {247, 285, 418, 305}, {455, 285, 626, 305}},
     {{39, 303, 210, 339}, {247, 303, 418, 339}, {455, 303, 626, 339}},
     {24, 356, 636, 558}, {40, 370, 220, 397}, {26, 563, 634, 592},
     17, 16, 11, 4},
};

// The entry of kWorkedLayouts for a painting's DPI and client size.
inline const WorkedLayout* workedLayoutOf(const WorkedPainting& painting) {
    for (const WorkedLayout& layout : kWorkedLayouts) {
        if (layout.dpi == painting.dpi && layout.clientWidth == painting.clientWidth &&
            layout.clientHeight == painting.clientHeight) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace parvelo::testsupport
