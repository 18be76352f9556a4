// The DPI the explorer draws for, and what follows from it: lengths stated
// for 96 DPI scaled to the window's DPI, the UI font at that DPI, and the
// width a text needs in it.
#pragma once
#include <windows.h>

#include <string>

#include "win/Gdi.h"

// Older SDK headers lack it; the system sends it from Windows 8.1 on.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

using OwnedFont = OwnedGdiObject<HFONT>;

constexpr UINT kDefaultDpi = 96;

// The DPI of the monitor the window is on. The per-window query exists from
// Windows 10 (1607) on and is looked up at run time, so the program still
// starts on older systems; without it (or when it answers 0, as under some
// Wine versions) the DPI is the screen's, from a device context.
UINT WindowDpi(HWND window);

// `length` (stated for 96 DPI) at `dpi`, rounded to the nearest pixel.
int ScaleForDpi(int length, UINT dpi);

// The side of a small icon (16 pixels at 96 DPI) at `dpi`.
int SmallIconSize(UINT dpi);

// The system's message font at `dpi`: the per-DPI query where the system has
// it, else the system font's metrics scaled from the screen's DPI.
HFONT CreateUiFont(UINT dpi);

// Pixels `text` takes in `font` (the window's own font when null).
int TextWidth(HWND window, HFONT font, const std::u16string& text);

// Where WM_DPICHANGED asks a window to go: the suggested rectangle in lParam.
void MoveToSuggestedRect(HWND window, LPARAM suggested);
