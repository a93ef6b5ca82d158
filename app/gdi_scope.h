// Scopes for what the window's drawing makes and must give back: a GDI
// object that is deleted, an object selected into a context and selected
// out again, and one paint between BeginPaint and EndPaint.
#pragma once

#include <windows.h>

#include <utility>

namespace parvelo {

// Owns one font, brush or pen and deletes it.
template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() { reset(); }
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle get() const { return handle_; }
    void reset() {
        if (handle_ != nullptr) DeleteObject(handle_);
        handle_ = nullptr;
    }

private:
    Handle handle_ = nullptr;
};

using OwnedFont = GdiObject<HFONT>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedPen = GdiObject<HPEN>;

// Selects an object into a context; the one it replaced goes back at scope exit.
class SelectionScope {
public:
    SelectionScope(HDC context, HGDIOBJ object) : context_(context), previous_(SelectObject(context, object)) {}
    ~SelectionScope() { SelectObject(context_, previous_); }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;

private:
    HDC context_;
    HGDIOBJ previous_;
};

// One WM_PAINT: BeginPaint on construction, EndPaint at scope exit, also when
// drawing throws.
class PaintSession {
public:
    explicit PaintSession(HWND window) : window_(window) { context_ = BeginPaint(window, &info_); }
    ~PaintSession() { EndPaint(window_, &info_); }
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

    HDC context() const { return context_; }
    // The rectangle that bounds the region being painted.
    const RECT& area() const { return info_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT info_{};
    HDC context_ = nullptr;
};

}  // namespace parvelo
