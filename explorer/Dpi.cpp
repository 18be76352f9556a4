/*
 * Reads the DPI the explorer draws for and derives sizes from it. The newer user32 entry points,
 * the per-window DPI query and the per-DPI metrics query, are looked up by name once per process,
 * so the program still runs where they are missing. Each falls back to a device context's
 * LOGPIXELSY: the window's, or the screen's for a null window. Lengths stated for 96 DPI are
 * scaled with MulDiv, and fonts are built from the system's message font at the wanted DPI.
 */
#include "explorer/Dpi.h"

#include "platform/win32/Wide.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// user32 is loaded in every GUI process; only its newer entry points may be missing.
void* User32Entry(const char* name) {
    // A null module or a missing export both give null, which callers take as "use the fallback".
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<void*>(GetProcAddress(user32, name)) : nullptr;
}

UINT ScreenDpi(HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return kDefaultDpi;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    // A zero or negative answer also counts as 96 DPI, so callers never divide or scale by zero.
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
    // The function-local static does the lookup only on the first call.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(User32Entry("GetDpiForWindow"));
    if (getDpiForWindow && window) {
        const UINT dpi = getDpiForWindow(window);
        // A zero answer falls through to the device-context DPI instead of being returned.
        if (dpi != 0) return dpi;
    }
    return ScreenDpi(window);
}

// MulDiv rounds to the nearest pixel: 16 at 144 DPI gives 24, and 16 at 120 DPI gives 20.
int ScaleForDpi(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), static_cast<int>(kDefaultDpi)); }

int SmallIconSize(UINT dpi) { return ScaleForDpi(16, dpi); }

HFONT CreateUiFont(UINT dpi) {
    static const auto forDpi =
        reinterpret_cast<SystemParametersInfoForDpiFn>(User32Entry("SystemParametersInfoForDpi"));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    // The system answers for the screen's DPI; a window on another monitor
    // needs its font at that monitor's.
    const UINT screen = ScreenDpi(nullptr);
    // Scales the height by the ratio of the DPIs: a height of -12 at a 96 DPI screen becomes -18
    // for a 144 DPI window.
    if (screen != dpi) metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, screen);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int TextWidth(HWND window, HFONT font, const std::u16string& text) {
    HDC dc = GetDC(window);
    if (!dc) return 0;
    if (!font) font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // With no font at all, the DC's default font is measured and nothing has to be restored.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc, platform::W(text), static_cast<int>(text.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

void MoveToSuggestedRect(HWND window, LPARAM suggested) {
    const RECT* area = reinterpret_cast<const RECT*>(suggested);
    // A null rectangle pointer leaves the window where it is.
    if (!area) return;
    SetWindowPos(window, nullptr, area->left, area->top, area->right - area->left, area->bottom - area->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}
