// The window's layout as a pure function, against numbers worked out by
// hand; no window is made.
#include "app/layout.h"

#include <gtest/gtest.h>

#include "tests/app/worked_layouts.h"

namespace parvelo {
namespace {

using testsupport::Box;
using testsupport::Place;
using testsupport::toBox;

Place toPlace(const ControlPlace& p) { return {p.x, p.y, p.width, p.height}; }

TEST(Layout, ScalingRoundsHalvesAwayFromZero) {
    const struct {
        int logical;
        UINT dpi;
        int pixels;
    } cases[] = {
        {15, 144, 23}, {29, 144, 44}, {25, 144, 38}, {13, 144, 20}, {15, 120, 19}, {29, 120, 36},
        {25, 120, 31}, {13, 120, 16}, {635, 144, 953}, {1000, 96, 1000}, {0, 144, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaled(c.logical, c.dpi), c.pixels) << c.logical << " at " << c.dpi;
    }
}

TEST(Layout, LogicalClientSizeIsClampedTo660By500) {
    const struct {
        int clientWidth, clientHeight;
        UINT dpi;
        int width, height;
    } cases[] = {
        {660, 500, 96, 660, 500},   {1000, 700, 96, 1000, 700}, {659, 499, 96, 660, 500},
        {1500, 1000, 144, 1000, 667}, {1111, 777, 144, 741, 518}, {1100, 900, 120, 880, 720},
        {980, 740, 144, 660, 500},  // 653.3 x 493.3
        {0, 0, 96, 660, 500},
    };
    for (const auto& c : cases) {
        const LogicalClientSize size = logicalClientSize(c.clientWidth, c.clientHeight, c.dpi);
        EXPECT_EQ(size.width, c.width) << c.clientWidth << " at " << c.dpi;
        EXPECT_EQ(size.height, c.height) << c.clientHeight << " at " << c.dpi;
    }
}

TEST(Layout, ControlsTilesAndBandsAtWorkedSizes) {
    for (const auto& worked : testsupport::kWorkedLayouts) {
        SCOPED_TRACE(worked.name);
        const LogicalClientSize size = logicalClientSize(worked.clientWidth, worked.clientHeight, worked.dpi);
        ASSERT_EQ(size.width, worked.logicalWidth);
        ASSERT_EQ(size.height, worked.logicalHeight);
        const WindowLayout layout = layoutFor(size, worked.dpi);
        const testsupport::ControlPlaces& want = worked.controls;
        EXPECT_EQ(toPlace(layout.folderEdit), want.folderEdit);
        EXPECT_EQ(toPlace(layout.browseButton), want.browseButton);
        EXPECT_EQ(toPlace(layout.termEdit), want.termEdit);
        EXPECT_EQ(toPlace(layout.startButton), want.startButton);
        EXPECT_EQ(toPlace(layout.subfoldersCheck), want.subfoldersCheck);
        EXPECT_EQ(toPlace(layout.filterCheck), want.filterCheck);
        EXPECT_EQ(toPlace(layout.patternEdit), want.patternEdit);
        EXPECT_EQ(toPlace(layout.openButton), want.openButton);
        EXPECT_EQ(toPlace(layout.resultList), want.resultList);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(toBox(layout.tiles[i].shape), worked.tileShapes[i]) << "tile " << i;
        EXPECT_EQ(toBox(layout.counterBand), worked.counterBand);
        EXPECT_EQ(toBox(layout.statusBand), worked.statusBand);
    }
}

TEST(Layout, PaintedPartsAtWorkedSizes) {
    for (const auto& worked : testsupport::kWorkedPaintings) {
        SCOPED_TRACE(worked.name);
        const WindowLayout layout = layoutFor({worked.logicalWidth, worked.logicalHeight}, worked.dpi);
        EXPECT_EQ(toPlace(layout.headerIcon), worked.headerIcon);
        EXPECT_EQ(toBox(layout.title), worked.title);
        EXPECT_EQ(toBox(layout.creditLine), worked.creditLine);
        EXPECT_EQ(toBox(layout.inputPanel), worked.inputPanel);
        EXPECT_EQ(toBox(layout.folderLabel), worked.folderLabel);
        EXPECT_EQ(toBox(layout.termLabel), worked.termLabel);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(toBox(layout.tiles[i].caption), worked.tileCaptions[i]) << "tile " << i;
            EXPECT_EQ(toBox(layout.tiles[i].value), worked.tileValues[i]) << "tile " << i;
        }
        EXPECT_EQ(toBox(layout.resultPanel), worked.resultPanel);
        EXPECT_EQ(toBox(layout.resultLabel), worked.resultLabel);
        EXPECT_EQ(toBox(layout.statusLine), worked.statusLine);
        EXPECT_EQ(layout.panelCorner, worked.panelCorner);
        EXPECT_EQ(layout.tileCorner, worked.tileCorner);
        EXPECT_EQ(layout.buttonCorner, worked.buttonCorner);
        EXPECT_EQ(layout.focusInset, worked.focusInset);
    }
}

TEST(Layout, CounterBandReachesOneRowBelowTheTiles) {
    // Tiles end at 344 (exclusive), the band at 345: one more logical row.
    const WindowLayout at96 = layoutFor({660, 500}, 96);
    EXPECT_EQ(at96.tiles[0].shape.bottom, 344);
    EXPECT_EQ(at96.counterBand.bottom, 345);
    const WindowLayout at144 = layoutFor({660, 500}, 144);
    EXPECT_EQ(at144.tiles[0].shape.bottom, 516);
    EXPECT_EQ(at144.counterBand.bottom, 518);  // 517.5 taken upward
}

TEST(Layout, ColumnWidths) {
    const struct {
        int listClientWidth, scrollBarWidth;
        UINT dpi;
        int name, hits, folder;
    } cases[] = {
        // 584 - 17 = 567; rest 485; 485 x 47 / 100 = 227.95 -> 227.
        {584, 17, 96, 227, 82, 258},
        // 300 - 17 = 283 < 360: 360; rest 278; 130.66 -> 130.
        {300, 17, 96, 130, 82, 148},
        // 1001 - 21 = 980; hits s(82) = 102.5 -> 103; rest 877; 412.19 -> 412.
        {1001, 21, 120, 412, 103, 465},
        // 1382 - 26 = 1356; hits 123; rest 1233; 579.51 -> 579.
        {1382, 26, 144, 579, 123, 654},
        // 500 - 26 = 474 < s(360) = 540; rest 417; 195.99 -> 195.
        {500, 26, 144, 195, 123, 222},
    };
    for (const auto& c : cases) {
        const ColumnWidths widths = columnWidthsFor(c.listClientWidth, c.scrollBarWidth, c.dpi);
        EXPECT_EQ(widths.name, c.name) << c.listClientWidth << " at " << c.dpi;
        EXPECT_EQ(widths.hits, c.hits) << c.listClientWidth << " at " << c.dpi;
        EXPECT_EQ(widths.folder, c.folder) << c.listClientWidth << " at " << c.dpi;
    }
}

}  // namespace
}  // namespace parvelo
