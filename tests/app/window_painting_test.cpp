// The painted parts of the main window and its owner-drawn buttons, read
// back as pixels; writes a screenshot of the idle window into the build
// folder (screenshots/idle-<dpi>dpi.bmp).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"
#include "tests/app/worked_layouts.h"

namespace parvelo {
namespace {

using testsupport::WindowUnderTest;

// A 32-bit top-down bitmap selected into a memory context.
class PixelBuffer {
public:
    PixelBuffer(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        context_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(context_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = SelectObject(context_, bitmap_);
    }
    ~PixelBuffer() {
        SelectObject(context_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(context_);
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    HDC context() const { return context_; }

    // Row by row, as COLORREF values.
    std::vector<COLORREF> colours() const {
        GdiFlush();
        std::vector<COLORREF> pixels;
        const auto* words = static_cast<const std::uint32_t*>(bits_);
        for (std::size_t i = 0; i < static_cast<std::size_t>(width_) * height_; ++i) {
            pixels.push_back(RGB((words[i] >> 16) & 0xFF, (words[i] >> 8) & 0xFF, words[i] & 0xFF));
        }
        return pixels;
    }

private:
    int width_;
    int height_;
    void* bits_ = nullptr;
    HDC context_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// The client area's pixels: once everything has been painted afresh, or
// once what the window system holds invalid has been painted, as a user sees
// it after a change.
class Capture {
public:
    enum class Repaint { everything, pendingOnly };

    explicit Capture(HWND window, Repaint repaint = Repaint::everything) {
        const UINT invalidate = repaint == Repaint::everything ? RDW_INVALIDATE : 0;
        RedrawWindow(window, nullptr, nullptr, invalidate | RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
        RECT client{};
        GetClientRect(window, &client);
        width_ = client.right;
        height_ = client.bottom;
        PixelBuffer buffer(width_, height_);
        HDC source = GetDC(window);
        BitBlt(buffer.context(), 0, 0, width_, height_, source, 0, 0, SRCCOPY);
        ReleaseDC(window, source);
        pixels_ = buffer.colours();
    }

    COLORREF at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    int width() const { return width_; }

    bool contains(const RECT& area, COLORREF colour) const {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (at(x, y) == colour) return true;
            }
        }
        return false;
    }

    void writeBmp(const std::filesystem::path& path) const {
        std::vector<std::uint32_t> words;
        for (COLORREF c : pixels_) {
            words.push_back(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
        BITMAPINFOHEADER info{};
        info.biSize = sizeof info;
        info.biWidth = width_;
        info.biHeight = -height_;
        info.biPlanes = 1;
        info.biBitCount = 32;
        const auto bytes = static_cast<DWORD>(words.size() * 4);
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info;
        file.bfSize = file.bfOffBits + bytes;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(&info), sizeof info);
        out.write(reinterpret_cast<const char*>(words.data()), bytes);
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> pixels_;
};

std::string hex(COLORREF colour) {
    char text[16];
    wsprintfA(text, "0x%06X", static_cast<unsigned>(colour));
    return text;
}

#define EXPECT_COLOUR(actual, expected) EXPECT_EQ(hex(actual), hex(expected))

// The text drawn on its own, as the window draws it, for comparison.
std::vector<COLORREF> renderText(const std::wstring& text, HFONT font, int width, int height, COLORREF ground,
                                 COLORREF colour, UINT flags) {
    PixelBuffer buffer(width, height);
    HDC context = buffer.context();
    RECT rect{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(context, &rect, brush);
    DeleteObject(brush);
    HGDIOBJ previousFont = SelectObject(context, font);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, colour);
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    SelectObject(context, previousFont);
    return buffer.colours();
}

// build folder/screenshots/<what>-<dpi>dpi.bmp
std::filesystem::path screenshotPath(const std::string& what, UINT dpi) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::filesystem::path folder = std::filesystem::path(program).parent_path().parent_path() / "screenshots";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder / (what + "-" + std::to_string(dpi) + "dpi.bmp");
}

RECT toRect(const testsupport::Box& b) { return {b.left, b.top, b.right, b.bottom}; }

// The worked painting that the tests show at the window's DPI.
const testsupport::WorkedPainting& workedPaintingAt(UINT dpi) {
    for (const auto& worked : testsupport::kWorkedPaintings) {
        if (worked.dpi == dpi) return worked;
    }
    ADD_FAILURE() << "no worked painting at " << dpi << " dpi";
    return testsupport::kWorkedPaintings[0];
}

class WindowPainting : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setClientSize(worked_.clientWidth, worked_.clientHeight, true);
        ASSERT_EQ(window_->logicalWidth, worked_.logicalWidth);
        ASSERT_EQ(window_->logicalHeight, worked_.logicalHeight);
    }

    int s(int v) const { return MulDiv(v, static_cast<int>(window_->dpi), 96); }

    // Whether the tile's value rectangle shows exactly `text`.
    void expectTileValue(const Capture& capture, int tile, const std::wstring& text) {
        const RECT area = toRect(worked_.tileValues[tile]);
        const std::vector<COLORREF> expected =
            renderText(text, window_->numberFont.get(), area.right - area.left, area.bottom - area.top,
                       tile == 0 ? kColorPanel : kColorTile, kColorText, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        int differing = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF want = expected[static_cast<std::size_t>(y - area.top) * (area.right - area.left) +
                                               (x - area.left)];
                if (capture.at(x, y) != want) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "tile " << tile;
        EXPECT_TRUE(capture.contains(area, kColorText)) << "tile " << tile << " shows a value";
    }

    // Both buttons at the right edge show the face they show when painted
    // afresh: their own fill and caption, no pixels left behind by a move.
    void expectButtonFaces(const Capture& seen) {
        const Capture fresh(window_->window);
        const struct {
            const char* name;
            HWND button;
            COLORREF fill, caption;
        } buttons[] = {
            {"browse", window_->browseButton, kColorTile, kColorText},
            {"start", window_->startButton, kColorAccent, kColorPanel},
        };
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.name);
            const RECT place = window_.placeOf(b.button);
            int differing = 0;
            for (int y = place.top; y < place.bottom; ++y) {
                for (int x = place.left; x < place.right; ++x) {
                    if (seen.at(x, y) != fresh.at(x, y)) ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << "pixels that differ from a fresh paint";
            EXPECT_COLOUR(seen.at((place.left + place.right) / 2, place.top + s(3)), b.fill);
            EXPECT_TRUE(seen.contains(RECT{place.left + s(6), place.top + s(6), place.right - s(6),
                                           place.bottom - s(6)},
                                      b.caption))
                << "caption";
        }
    }

    WindowUnderTest window_{true};
    const testsupport::WorkedPainting& worked_ = workedPaintingAt(window_->dpi);
};

TEST_F(WindowPainting, IdleWindowPanelsTilesAndScreenshot) {
    const Capture capture(window_->window);
    capture.writeBmp(screenshotPath("idle", window_->dpi));

    ASSERT_EQ(capture.width(), worked_.clientWidth);

    EXPECT_COLOUR(capture.at(s(10), s(75)), kColorWindow);
    EXPECT_COLOUR(capture.at(s(500), s(4)), kColorWindow);
    // The input panel: white, a one-pixel border.
    const testsupport::Box input = worked_.inputPanel;
    const int inputMiddle = (input.left + input.right) / 2;
    EXPECT_COLOUR(capture.at(s(30), s(200)), kColorPanel);
    EXPECT_COLOUR(capture.at(inputMiddle, input.top), kColorBorder);
    EXPECT_COLOUR(capture.at(inputMiddle, input.top + 1), kColorPanel);
    EXPECT_COLOUR(capture.at(inputMiddle, input.top - 1), kColorWindow);
    EXPECT_COLOUR(capture.at(inputMiddle, input.bottom - 1), kColorBorder);
    EXPECT_COLOUR(capture.at(input.left, s(170)), kColorBorder);
    EXPECT_COLOUR(capture.at(input.right - 1, s(170)), kColorBorder);
    EXPECT_COLOUR(capture.at(input.right, s(170)), kColorWindow);
    // The result panel.
    const testsupport::Box results = worked_.resultPanel;
    const int resultsMiddle = (results.left + results.right) / 2;
    EXPECT_COLOUR(capture.at(s(30), results.bottom - s(18)), kColorPanel);
    EXPECT_COLOUR(capture.at(resultsMiddle, results.top), kColorBorder);
    EXPECT_COLOUR(capture.at(resultsMiddle, results.bottom - 1), kColorBorder);
    EXPECT_COLOUR(capture.at(resultsMiddle, results.bottom), kColorWindow);
    EXPECT_COLOUR(capture.at(results.right - 1, results.bottom - s(60)), kColorBorder);

    // The tiles: white, tinted, tinted, each showing "0".
    const testsupport::WorkedLayout* layout = testsupport::workedLayoutOf(worked_);
    ASSERT_NE(layout, nullptr);
    const COLORREF fills[] = {kColorPanel, kColorTile, kColorTile};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const testsupport::Box tile = layout->tileShapes[i];
        EXPECT_COLOUR(capture.at(tile.left + s(6), s(317)), fills[i]);
        EXPECT_COLOUR(capture.at(tile.left, s(310)), kColorBorder);
        EXPECT_COLOUR(capture.at(tile.right - 1, s(310)), kColorBorder);
        EXPECT_COLOUR(capture.at(tile.right, s(310)), kColorWindow);
        EXPECT_COLOUR(capture.at(tile.left - 1, s(310)), kColorWindow);
        EXPECT_TRUE(capture.contains(toRect(worked_.tileCaptions[i]), kColorMutedText)) << "caption";
        expectTileValue(capture, i, L"0");
    }

    // Texts in their colours.
    EXPECT_TRUE(capture.contains(toRect(worked_.title), kColorText)) << "title";
    EXPECT_TRUE(capture.contains(toRect(worked_.creditLine), kColorMutedText)) << "credit line";
    EXPECT_TRUE(capture.contains(toRect(worked_.folderLabel), kColorText)) << "Startordner";
    EXPECT_TRUE(capture.contains(toRect(worked_.termLabel), kColorText)) << "Suchbegriff im PDF";
    EXPECT_TRUE(capture.contains(toRect(worked_.resultLabel), kColorText)) << "Trefferliste";
    EXPECT_TRUE(capture.contains(toRect(worked_.statusLine), kColorMutedText)) << "status line";

    // The header icon, scaled to its square.
    const testsupport::Place icon = worked_.headerIcon;
    EXPECT_NE(hex(capture.at(icon.x + icon.width / 2, icon.y + icon.height / 2)), hex(kColorWindow));
    EXPECT_COLOUR(capture.at(icon.x + icon.width + 2, icon.y + icon.height / 2), kColorWindow);
    EXPECT_COLOUR(capture.at(icon.x - 2, icon.y + icon.height / 2), kColorWindow);
}

TEST_F(WindowPainting, ButtonLooks) {
    struct Case {
        const char* name;
        HWND MainWindow::*button;
        void (*setUp)(MainWindow&);
        COLORREF fill, border, caption;
    };
    const Case cases[] = {
        {"browse", &MainWindow::browseButton, [](MainWindow&) {}, kColorTile, kColorBorder, kColorText},
        {"start, primary", &MainWindow::startButton, [](MainWindow&) {}, kColorAccent, kColorAccent, kColorPanel},
        {"open, disabled", &MainWindow::openButton, [](MainWindow&) {}, kColorWindow, kColorBorder,
         kColorDisabledText},
        {"start, pressed", &MainWindow::startButton,
         [](MainWindow& w) { SendMessageW(w.startButton, BM_SETSTATE, TRUE, 0); }, kColorText, kColorText,
         kColorPanel},
        {"browse, pressed", &MainWindow::browseButton,
         [](MainWindow& w) { SendMessageW(w.browseButton, BM_SETSTATE, TRUE, 0); }, kColorBorder, kColorBorder,
         kColorText},
        {"start, searching", &MainWindow::startButton,
         [](MainWindow& w) {
             w.searching = true;
             SetWindowTextW(w.startButton, L"Suche abbrechen");
         },
         kColorTile, kColorBorder, kColorText},
        {"start, disabled while stopping", &MainWindow::startButton,
         [](MainWindow& w) {
             w.searching = true;
             EnableWindow(w.startButton, FALSE);
         },
         kColorWindow, kColorBorder, kColorDisabledText},
        {"open, enabled", &MainWindow::openButton, [](MainWindow& w) { EnableWindow(w.openButton, TRUE); },
         kColorTile, kColorBorder, kColorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp(window_.record);
        HWND button = window_.record.*c.button;
        const Capture capture(window_->window);
        const RECT place = window_.placeOf(button);
        const int middle = (place.left + place.right) / 2;
        EXPECT_COLOUR(capture.at(middle, place.top + s(3)), c.fill);
        EXPECT_COLOUR(capture.at(middle, place.top), c.border);
        EXPECT_COLOUR(capture.at(middle, place.bottom - 1), c.border);
        EXPECT_COLOUR(capture.at(place.left, place.top), kColorPanel) << "white corner";
        EXPECT_COLOUR(capture.at(place.right - 1, place.bottom - 1), kColorPanel) << "white corner";
        EXPECT_TRUE(capture.contains(RECT{place.left + s(6), place.top + s(6), place.right - s(6),
                                          place.bottom - s(6)},
                                     c.caption))
            << "caption colour";

        SendMessageW(window_->startButton, BM_SETSTATE, FALSE, 0);
        SendMessageW(window_->browseButton, BM_SETSTATE, FALSE, 0);
        window_->searching = false;
        SetWindowTextW(window_->startButton, L"Suche starten");
        EnableWindow(window_->startButton, TRUE);
        EnableWindow(window_->openButton, FALSE);
    }
}

TEST_F(WindowPainting, ButtonsKeepTheirFacesWhenTheWindowGrowsIsMaximisedAndRestored) {
    for (const UINT dpi : {96u, 144u}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        if (window_->dpi != dpi) window_.changeDpi(dpi);
        // Logical client sizes; the last one still fits a 1600 x 1200 screen at 144 dpi.
        const SIZE steps[] = {{660, 500}, {780, 560}, {900, 640}, {1060, 760}};
        for (const SIZE& step : steps) {
            SCOPED_TRACE(testing::Message() << "grown to " << step.cx << " x " << step.cy);
            window_.setClientSize(s(step.cx), s(step.cy), true);
            const Capture grown(window_->window, Capture::Repaint::pendingOnly);
            expectButtonFaces(grown);
            if (step.cx == 1060) grown.writeBmp(screenshotPath("grown", dpi));
        }

        ShowWindow(window_->window, SW_MAXIMIZE);
        ASSERT_TRUE(IsZoomed(window_->window));
        {
            SCOPED_TRACE("maximised");
            const Capture maximised(window_->window, Capture::Repaint::pendingOnly);
            expectButtonFaces(maximised);
            maximised.writeBmp(screenshotPath("maximised", dpi));
        }
        ShowWindow(window_->window, SW_RESTORE);
        SCOPED_TRACE("restored, smaller again");
        expectButtonFaces(Capture(window_->window, Capture::Repaint::pendingOnly));
    }
}

TEST_F(WindowPainting, FocusFrameLiesFourUnitsInside) {
    auto frameRow = [&](const Capture& capture) {
        const RECT place = window_.placeOf(window_->browseButton);
        int marked = 0;
        for (int x = place.left + s(4) + 1; x < place.right - s(4) - 1; ++x) {
            if (capture.at(x, place.top + s(4)) != kColorTile) ++marked;
        }
        return marked;
    };
    SetFocus(window_->folderEdit);
    EXPECT_EQ(frameRow(Capture(window_->window)), 0);
    SetFocus(window_->browseButton);
    EXPECT_GT(frameRow(Capture(window_->window)), 0);
}

TEST_F(WindowPainting, CountersAreRepaintedThroughTheLiveAreas) {
    const testsupport::WorkedLayout* layout = testsupport::workedLayoutOf(worked_);
    ASSERT_NE(layout, nullptr);
    ValidateRect(window_->window, nullptr);
    window_->invalidateLiveAreas();
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(window_->window, update, FALSE);
    const RECT counterBand = toRect(layout->counterBand);
    const RECT statusBand = toRect(layout->statusBand);
    HRGN expected = CreateRectRgnIndirect(&counterBand);
    HRGN status = CreateRectRgnIndirect(&statusBand);
    CombineRgn(expected, expected, status, RGN_OR);
    // The update region never reaches beyond the client area, which s(H) may pass by a rounding.
    RECT client{};
    GetClientRect(window_->window, &client);
    HRGN clientRegion = CreateRectRgnIndirect(&client);
    CombineRgn(expected, expected, clientRegion, RGN_AND);
    DeleteObject(clientRegion);
    EXPECT_TRUE(EqualRgn(update, expected));
    DeleteObject(update);
    DeleteObject(expected);
    DeleteObject(status);

    window_->shownStatus.counters.pdfFilesSearched = 1000;
    window_->shownStatus.counters.filesFound = 7;
    window_->shownStatus.counters.occurrencesFound = 18446744073709551615ull;
    window_->invalidateLiveAreas();
    UpdateWindow(window_->window);
    const Capture capture(window_->window);
    expectTileValue(capture, 0, L"1000");
    expectTileValue(capture, 1, L"7");
    expectTileValue(capture, 2, L"18446744073709551615");
}

}  // namespace
}  // namespace parvelo
