// Thin owners of GDI objects and device contexts for the explorer's
// hand-drawn controls: construction acquires, destruction releases.
#pragma once
#include <windows.h>

// Owns one GDI object (bitmap, brush, pen); deletes it when replaced or destroyed.
template <typename Handle>
class OwnedGdiObject {
public:
    OwnedGdiObject() = default;
    explicit OwnedGdiObject(Handle handle) : handle_(handle) {}
    ~OwnedGdiObject() { reset(); }
    OwnedGdiObject(const OwnedGdiObject&) = delete;
    OwnedGdiObject& operator=(const OwnedGdiObject&) = delete;
    OwnedGdiObject(OwnedGdiObject&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    // Deletes this object's own handle through reset before taking the other's; a self-move does
    // nothing.
    OwnedGdiObject& operator=(OwnedGdiObject&& other) noexcept {
        if (this != &other) {
            reset(other.handle_);
            other.handle_ = nullptr;
        }
        return *this;
    }
    // Deletes the held object only when a different handle replaces it, so resetting to the same
    // handle keeps it alive; the destructor's reset with null deletes it.
    void reset(Handle handle = nullptr) {
        if (handle_ && handle_ != handle) DeleteObject(handle_);
        handle_ = handle;
    }
    Handle get() const { return handle_; }

private:
    Handle handle_ = nullptr;
};

using OwnedBitmap = OwnedGdiObject<HBITMAP>;
using OwnedBrush = OwnedGdiObject<HBRUSH>;

class PaintDc {
public:
    // BeginPaint and EndPaint are paired over the object's whole life, so a PaintDc belongs in
    // WM_PAINT handling; EndPaint runs even when BeginPaint gave no DC.
    explicit PaintDc(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
    ~PaintDc() { EndPaint(window_, &paint_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

class WindowDc {
public:
    // dc_ is null when GetDC fails; the destructor then releases nothing, so callers check dc()
    // before drawing.
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

class MemoryDc {
public:
    // A new memory DC holds a one-pixel monochrome bitmap; a real bitmap must be selected into it,
    // through a Selection, before drawing.
    explicit MemoryDc(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
};

// Selects an object into a DC and puts the previous one back.
class Selection {
public:
    // A null object selects nothing and restores nothing, and a failed SelectObject also leaves
    // previous_ null. Declared after its DC, a Selection is destroyed first, so the old object
    // goes back before that DC is deleted.
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};
