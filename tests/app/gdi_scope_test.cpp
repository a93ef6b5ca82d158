// The scopes around the window's GDI resources: an owned object is deleted
// once, a selection is undone and a paint takes the update region, also when
// an exception leaves the scope.
#include "app/gdi_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace parvelo {
namespace {

bool exists(HGDIOBJ object) { return GetObjectType(object) != 0; }

TEST(GdiScope, OwnedObjectsAreDeletedWhenTheirOwnerGoes) {
    HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    {
        const OwnedFont ownedFont(font);
        const OwnedBrush ownedBrush(brush);
        const OwnedPen ownedPen(pen);
        EXPECT_EQ(ownedFont.get(), font);
        EXPECT_TRUE(exists(font) && exists(brush) && exists(pen));
    }
    EXPECT_FALSE(exists(font));
    EXPECT_FALSE(exists(brush));
    EXPECT_FALSE(exists(pen));
}

TEST(GdiScope, MovingHandsTheObjectOverAndResetDeletesItEarly) {
    HBRUSH first = CreateSolidBrush(RGB(1, 1, 1));
    HBRUSH second = CreateSolidBrush(RGB(2, 2, 2));
    OwnedBrush a(first);
    OwnedBrush b(std::move(a));
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), first);

    OwnedBrush c(second);
    c = std::move(b);  // the one c held is deleted, first changes hands
    EXPECT_FALSE(exists(second));
    EXPECT_TRUE(exists(first));
    EXPECT_EQ(c.get(), first);

    c.reset();
    EXPECT_EQ(c.get(), nullptr);
    EXPECT_FALSE(exists(first));
    c.reset();  // nothing held: nothing happens
}

TEST(GdiScope, SelectionIsUndoneAtScopeExitAlsoWhenThrown) {
    HDC context = CreateCompatibleDC(nullptr);
    const HGDIOBJ before = GetCurrentObject(context, OBJ_BRUSH);
    const OwnedBrush brush(CreateSolidBrush(RGB(7, 8, 9)));
    {
        const SelectionScope selection(context, brush.get());
        EXPECT_EQ(GetCurrentObject(context, OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(GetCurrentObject(context, OBJ_BRUSH), before);
    try {
        const SelectionScope selection(context, brush.get());
        throw std::runtime_error("while drawing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(context, OBJ_BRUSH), before);
    DeleteDC(context);
}

TEST(GdiScope, PaintSessionPaintsTheInvalidAreaAlsoWhenThrown) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);

    ValidateRect(window, nullptr);
    InvalidateRect(window, nullptr, FALSE);
    {
        const PaintSession session(window);
        EXPECT_NE(session.context(), nullptr);
        EXPECT_EQ(session.area().right, 50);
        EXPECT_EQ(session.area().bottom, 40);
    }
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "the paint validated the window";

    InvalidateRect(window, nullptr, FALSE);
    ASSERT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    try {
        const PaintSession session(window);
        throw std::runtime_error("while painting");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    DestroyWindow(window);
}

}  // namespace
}  // namespace parvelo
