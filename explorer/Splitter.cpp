#include "explorer/Splitter.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <new>

#include "win/BaseWindow.h"
#include "win/Gdi.h"

namespace {

constexpr wchar_t kSplitterClass[] = L"W32Splitter1.0";
// The painted bar is one pixel thicker than the gap between the panes.
constexpr int kPaintedBarSize = 5;
// Half the drag band: the band is centred on the mouse.
constexpr int kDragHalf = 2;
// One-pixel checkerboard, one 16-bit scan line per row as monochrome
// bitmaps require.
constexpr WORD kHalftoneRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

// The window's own copy of what it was attached with, plus its drag state.
struct SplitterData {
    SplitterInfo info{};
    bool dragging = false;
    // The band last drawn in XOR; empty when none is on screen.
    RECT band{};
    HWND focusBefore = nullptr;
    OwnedBrush halftone;

    explicit SplitterData(const SplitterInfo& attached) : info(attached), halftone(CreateHalftoneBrush()) {}

    static HBRUSH CreateHalftoneBrush() {
        OwnedBitmap pattern(CreateBitmap(8, 8, 1, 1, kHalftoneRows));
        return pattern.get() ? CreatePatternBrush(pattern.get()) : nullptr;
    }
};

// The splitter window's object, made with the window and deleted with it; it
// holds the attached state once SPM_ATTACH succeeds.
class CSplitter : public BaseWindow<CSplitter> {
public:
    static HWND Create(HINSTANCE instance, HWND parent) {
        auto* splitter = new (std::nothrow) CSplitter;
        if (!splitter) return nullptr;
        HWND window = splitter->CreateBound(0, kSplitterClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSplitterId)), instance);
        // Without a window nothing else deletes it.
        if (!window) delete splitter;
        return window;
    }

    std::unique_ptr<SplitterData> data;

private:
    friend class BaseWindow<CSplitter>;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnFinalMessage() { delete this; }
};

SplitterData* Data(HWND window) {
    CSplitter* splitter = CSplitter::FromHandle(window);
    return splitter ? splitter->data.get() : nullptr;
}

void Release(HWND window) {
    if (CSplitter* splitter = CSplitter::FromHandle(window)) splitter->data.reset();
}

bool ValidOrientation(int32_t orientation) { return orientation == kSplitStacked || orientation == kSplitSideBySide; }

bool SideBySide(const SplitterInfo& info) { return info.orientation == kSplitSideBySide; }

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

int Extent(const SplitterInfo& info, SIZE client) { return SideBySide(info) ? client.cx : client.cy; }
int Across(const SplitterInfo& info, SIZE client) { return SideBySide(info) ? client.cy : client.cx; }

// Offset along the split axis where the gap between the panes begins. A
// stored position that no longer fits (a shrunken window, SPM_SETPOS with a
// wild value) is clamped here and kept, so the panes never get a negative
// size and the old position returns when the window grows again.
int GapStart(const SplitterInfo& info, int extent) {
    const int most = std::max(0, extent - kSplitterBarSize);
    const int position = std::clamp(static_cast<int>(info.position), 0, most);
    return info.fromFarSide ? extent - position - kSplitterBarSize : position;
}

// A rectangle spanning the other axis fully and [start, start + length) along the split axis.
RECT Band(const SplitterInfo& info, int start, int length, int across) {
    if (SideBySide(info)) return RECT{start, 0, start + length, across};
    return RECT{0, start, across, start + length};
}

void MovePane(HWND pane, const RECT& area) {
    SetWindowPos(pane, nullptr, area.left, area.top, std::max(0L, area.right - area.left),
                 std::max(0L, area.bottom - area.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayOut(HWND window, const SplitterData& data) {
    const SIZE client = ClientSize(window);
    const int extent = Extent(data.info, client);
    const int across = Across(data.info, client);
    const int gap = GapStart(data.info, extent);
    MovePane(data.info.firstPane, Band(data.info, 0, std::max(0, gap), across));
    const int secondStart = gap + kSplitterBarSize;
    MovePane(data.info.secondPane, Band(data.info, secondStart, std::max(0, extent - secondStart), across));
    // Only the bar: invalidating the whole splitter would repaint both panes too.
    const RECT bar = Band(data.info, gap, kPaintedBarSize, across);
    InvalidateRect(window, &bar, FALSE);
}

void SetSizingCursor(const SplitterInfo& info) {
    SetCursor(LoadCursorW(nullptr, SideBySide(info) ? IDC_SIZEWE : IDC_SIZENS));
}

int MouseAlongAxis(const SplitterInfo& info, LPARAM lParam) {
    return SideBySide(info) ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam);
}

void XorBand(HWND window, const SplitterData& data, const RECT& band) {
    WindowDc dc(window);
    if (!dc.dc()) return;
    Selection selected(dc.dc(), data.halftone.get());
    PatBlt(dc.dc(), band.left, band.top, band.right - band.left, band.bottom - band.top, PATINVERT);
}

void EndDrag(HWND window, SplitterData& data, bool restoreFocus) {
    if (!data.dragging) return;
    // Cleared first: releasing the capture sends WM_CAPTURECHANGED, which
    // would otherwise end the same drag a second time.
    data.dragging = false;
    const RECT band = data.band;
    data.band = RECT{};
    if (GetCapture() == window) ReleaseCapture();
    if (!IsRectEmpty(&band)) XorBand(window, data, band);
    LayOut(window, data);
    if (!restoreFocus) return;
    HWND focus = data.focusBefore;
    data.focusBefore = nullptr;
    if (focus && IsWindow(focus)) SetFocus(focus);
}

LRESULT OnAttach(HWND window, const SplitterInfo* info) {
    if (!info) return -1;
    Release(window);
    if (!ValidOrientation(info->orientation)) return -1;
    CSplitter* splitter = CSplitter::FromHandle(window);
    if (!splitter) return -1;
    splitter->data.reset(new (std::nothrow) SplitterData(*info));
    SplitterData* data = splitter->data.get();
    if (!data) return -1;
    HWND firstParent = SetParent(info->firstPane, window);
    if (!firstParent) {
        Release(window);
        return -1;
    }
    if (!SetParent(info->secondPane, window)) {
        // The caller destroys a splitter that failed to attach, and with it
        // every child: the first pane must not go down with it.
        SetParent(info->firstPane, firstParent);
        Release(window);
        return -1;
    }
    LayOut(window, *data);
    return 0;
}

LRESULT OnGetPane(HWND window, bool first) {
    const SplitterData* data = Data(window);
    if (!data) return 0;
    return reinterpret_cast<LRESULT>(first ? data->info.firstPane : data->info.secondPane);
}

void OnSetPos(HWND window, WPARAM position, LPARAM fromFarSide) {
    SplitterData* data = Data(window);
    if (!data) return;
    data->info.position = static_cast<int32_t>(position);
    data->info.fromFarSide = static_cast<int32_t>(fromFarSide);
    LayOut(window, *data);
}

void OnSize(HWND window) {
    if (SplitterData* data = Data(window)) LayOut(window, *data);
}

void OnPaint(HWND window) {
    PaintDc paint(window);
    const SplitterData* data = Data(window);
    if (!data || !paint.dc()) return;
    const SIZE client = ClientSize(window);
    const RECT bar =
        Band(data->info, GapStart(data->info, Extent(data->info, client)), kPaintedBarSize, Across(data->info, client));
    FillRect(paint.dc(), &bar, GetSysColorBrush(COLOR_BTNFACE));
}

void OnMouseMove(HWND window, LPARAM lParam) {
    SplitterData* data = Data(window);
    if (!data) return;
    SetSizingCursor(data->info);
    if (!data->dragging) return;
    const SIZE client = ClientSize(window);
    const int extent = Extent(data->info, client);
    const int mouse = MouseAlongAxis(data->info, lParam);
    int start = mouse - kDragHalf;
    if (mouse < kDragHalf) start = 0;
    if (mouse > extent - kDragHalf) start = extent - kSplitterBarSize;
    const RECT band = Band(data->info, start, kSplitterBarSize, Across(data->info, client));
    if (!IsRectEmpty(&data->band)) XorBand(window, *data, data->band);
    XorBand(window, *data, band);
    data->band = band;
}

void OnLButtonDown(HWND window) {
    SplitterData* data = Data(window);
    if (!data || data->dragging) return;
    data->dragging = true;
    data->band = RECT{};
    SetSizingCursor(data->info);
    data->focusBefore = SetFocus(window);
    SetCapture(window);
}

void OnLButtonUp(HWND window, LPARAM lParam) {
    SplitterData* data = Data(window);
    if (!data || !data->dragging) return;
    const int extent = Extent(data->info, ClientSize(window));
    const int mouse = MouseAlongAxis(data->info, lParam);
    int position = data->info.fromFarSide ? extent - mouse - 1 : mouse - kDragHalf;
    position = std::max(0, std::min(position, extent - kSplitterBarSize));
    data->info.position = position;
    EndDrag(window, *data, true);
}

LRESULT OnSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
    const SplitterData* data = Data(window);
    const bool ours = reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT;
    return data && data->dragging && ours ? 1 : 0;
}

bool OnKeyDown(HWND window, WPARAM key) {
    SplitterData* data = Data(window);
    if (!data || !data->dragging || key != VK_ESCAPE) return false;
    EndDrag(window, *data, true);
    return true;
}

void OnKillFocus(HWND window) {
    // The focus is already on its way somewhere the user or the system
    // chose; taking it back from inside WM_KILLFOCUS would fight that.
    if (SplitterData* data = Data(window)) EndDrag(window, *data, false);
}

void OnSetFocus(HWND window) {
    // Focus coming back after a drag that ended with the focus elsewhere
    // (another program was activated) belongs to the pane that had it.
    SplitterData* data = Data(window);
    if (!data || data->dragging) return;
    HWND pane = data->focusBefore;
    data->focusBefore = nullptr;
    if (pane && pane != window && IsWindow(pane)) SetFocus(pane);
}

void OnCaptureChanged(HWND window, LPARAM newCapture) {
    // Another window took the mouse: no button-up will reach this drag.
    SplitterData* data = Data(window);
    if (data && reinterpret_cast<HWND>(newCapture) != window) EndDrag(window, *data, true);
}

LRESULT CSplitter::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd();
    switch (message) {
    case SPM_ATTACH: return OnAttach(window, reinterpret_cast<const SplitterInfo*>(lParam));
    case SPM_GETFIRST: return OnGetPane(window, true);
    case SPM_GETSECOND: return OnGetPane(window, false);
    case SPM_SETPOS: OnSetPos(window, wParam, lParam); return 0;
    case SPM_GETPOS: {
        const SplitterData* data = Data(window);
        return data ? data->info.position : 0;
    }
    case WM_SIZE: OnSize(window); return 0;
    case WM_PAINT: OnPaint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: OnMouseMove(window, lParam); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(window); return 0;
    case WM_LBUTTONUP: OnLButtonUp(window, lParam); return 0;
    case WM_SETCURSOR: return OnSetCursor(window, wParam, lParam);
    case WM_KEYDOWN:
        if (OnKeyDown(window, wParam)) return 0;
        break;
    case WM_KILLFOCUS: OnKillFocus(window); return 0;
    case WM_SETFOCUS: OnSetFocus(window); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(window, lParam); return 0;
    case WM_NOTIFY: return SendMessageW(GetParent(window), WM_NOTIFY, wParam, lParam);
    case WM_DESTROY: Release(window); return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool RegisterSplitterClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &CSplitter::WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kSplitterClass;
    // Registering again (a second main window, the tests) is not a failure.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateSplitter(const SplitterInfo& info, HINSTANCE instance, HWND parent) {
    if (!ValidOrientation(info.orientation)) return nullptr;
    HWND window = CSplitter::Create(instance, parent);
    if (!window) return nullptr;
    if (SendMessageW(window, SPM_ATTACH, 0, reinterpret_cast<LPARAM>(&info)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}
