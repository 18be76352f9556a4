// The explorer's toolbar: seven picture buttons over a picture strip, drawn
// and hit-tested by hand (window class "USBTOOLBAR").
#pragma once
#include <windows.h>

#include <cstdint>

#include "win/Gdi.h"

// At 100 %; the toolbar is drawn at 100, 150 or 200 % as its pictures are.
constexpr int kToolbarHeight = 46;
constexpr int kToolbarButtonCount = 7;
constexpr UINT_PTR kToolbarHoverTimerId = 100;
constexpr UINT kToolbarHoverTimerMs = 200;

// Toolbar client coordinates; pressed buttons are drawn one pixel down and right.
struct ToolbarButton {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t command = 0;
    bool pressed = false;
    bool hot = false;
    OwnedBitmap bitmap;
};

// Receives the command code of a clicked button.
using ToolbarCallback = void (*)(int command);

struct ToolbarState {
    HWND window = nullptr;
    // The picture set in use, in per cent, and the height it gives the bar.
    int scalePercent = 100;
    int height = kToolbarHeight;
    OwnedBitmap background;
    OwnedBitmap endImage;
    ToolbarButton buttons[kToolbarButtonCount];
    ToolbarCallback callback = nullptr;
};

// Loads the pictures, fills the button table, registers the class and
// creates the toolbar as a child of parent. The toolbar window works on this
// state for as long as it lives. Returns the window, or null.
HWND CreateToolbar(ToolbarState& state, HWND parent);

// The picture set for a DPI: 100 % below 120 DPI, 150 % below 168, else 200 %.
int ToolbarScaleForDpi(UINT dpi);
// Loads the picture set for `dpi` and places the buttons for it; the
// explorer calls it when its window moves to a monitor of another DPI.
void SetToolbarDpi(ToolbarState& state, UINT dpi);
