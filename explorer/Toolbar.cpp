/*
 * Draws and drives the explorer's toolbar: a child window that paints a tiled background strip, an
 * end picture at its right edge and a row of picture buttons, and turns a left button released
 * over a button into a call of the state's callback with that button's command. The explorer owns
 * the ToolbarState. SetToolbarDpi fills it with the scale, height, pictures and button rectangles,
 * and CreateToolbar runs it before making the window, which afterwards only flips the buttons' hot
 * and pressed flags. Mouse moves light buttons and arm a hover timer that posts WM_MOUSELEAVE once
 * the cursor is outside the window, clearing every flag. Mouse input is ignored while a command is
 * busy.
 */
#include "explorer/Toolbar.h"

#include <windowsx.h>

#include <new>

#include "commands/CommandTable.h"
#include "explorer/Dpi.h"
#include "explorer/ExplorerState.h"
#include "res/resource.h"
#include "win/BaseWindow.h"
#include "win/WindowClass.h"

namespace {

constexpr wchar_t kToolbarClass[] = L"USBTOOLBAR";
constexpr wchar_t kToolbarTitle[] = L"USBTOOLBARWindow";
constexpr int kInitialWidth = 100;
constexpr int kBackgroundWidth = 1400;
constexpr int kEndImageWidth = 256;
constexpr int kButtonWidth = 50;
constexpr int kButtonFirstX = 5;
constexpr int kButtonStep = 65;
// Inset of the hot outline from the button's top and bottom edges.
constexpr int kOutlineInset = 2;

void CopyBitmap(HDC target, HDC scratch, HBITMAP bitmap, int x, int y, int width, int height) {
    // A picture that failed to load draws nothing, leaving what lies beneath it.
    if (!bitmap) return;
    Selection selected(scratch, bitmap);
    BitBlt(target, x, y, width, height, scratch, 0, 0, SRCCOPY);
}

bool Inside(const ToolbarButton& button, POINT point) {
    // Both edges count as inside: a 50-pixel button at x = 5 is hit for x from 5 to 55, which is
    // 51 columns.
    return button.x <= point.x && point.x <= button.x + button.width && button.y <= point.y &&
           point.y <= button.y + button.height;
}

POINT MousePoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void RepaintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

void DrawButton(HDC target, HDC scratch, const ToolbarButton& button) {
    // A pressed button is drawn one pixel lower and to the right, and one pixel larger, so it
    // looks pushed in; the hot outline follows that shift.
    const int d = button.pressed ? 1 : 0;
    const int left = button.x + d;
    const int top = button.y + d;
    CopyBitmap(target, scratch, button.bitmap.get(), left, top, button.width + d, button.height + d);
    if (!button.hot) return;
    const int right = button.x + button.width + d;
    const int outlineTop = top + kOutlineInset;
    const int outlineBottom = button.y + button.height + d - kOutlineInset;
    MoveToEx(target, left, outlineTop, nullptr);
    LineTo(target, right, outlineTop);
    LineTo(target, right, outlineBottom);
    LineTo(target, left, outlineBottom);
    LineTo(target, left, outlineTop);
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    // A null or unreadable bitmap measures 0 × 0, so the tiling loop draws nothing and the end
    // picture sits flush with the right edge.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void DrawToolbar(HDC target, HDC scratch, const ToolbarState& state, int width, int height) {
    // The strip is one gradient repeated across: laid side by side it covers
    // any width, whatever the picture set.
    const int step = BitmapSize(state.background.get()).cx;
    // The step > 0 test stops the loop from never advancing when the background is missing.
    for (int x = 0; step > 0 && x < width; x += step)
        CopyBitmap(target, scratch, state.background.get(), x, 0, step, height);
    const int endWidth = BitmapSize(state.endImage.get()).cx;
    // Drawn after the tiles so it covers them; when it is wider than the window it starts at a
    // negative x and its left part is cut off. The buttons come last and sit on top.
    CopyBitmap(target, scratch, state.endImage.get(), width - endWidth, 0, endWidth, height);
    for (const ToolbarButton& button : state.buttons) DrawButton(target, scratch, button);
}

void OnPaint(HWND window, const ToolbarState& state) {
    PaintDc paint(window);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    // A zero-sized client area has nothing to show, and a zero-sized compatible bitmap could not
    // be made anyway.
    if (width <= 0 || height <= 0) return;
    MemoryDc scratch(paint.dc());
    // Composed off screen: hover repaints come with every mouse move and
    // would otherwise flicker through the background.
    MemoryDc canvas(paint.dc());
    OwnedBitmap canvasBitmap(CreateCompatibleBitmap(paint.dc(), width, height));
    // Without an off-screen canvas the toolbar is drawn straight to the screen: it may flicker,
    // but it still appears.
    if (!canvas.dc() || !canvasBitmap.get()) {
        DrawToolbar(paint.dc(), scratch.dc(), state, width, height);
        return;
    }
    Selection selected(canvas.dc(), canvasBitmap.get());
    DrawToolbar(canvas.dc(), scratch.dc(), state, width, height);
    BitBlt(paint.dc(), 0, 0, width, height, canvas.dc(), 0, 0, SRCCOPY);
}

void OnMouseMove(HWND window, ToolbarState& state, POINT point) {
    bool changed = false;
    for (ToolbarButton& button : state.buttons) {
        const bool wasHot = button.hot;
        button.hot = Inside(button, point);
        // A button the cursor has left also loses its pressed look, so dragging off a pressed
        // button raises it again.
        if (!button.hot) button.pressed = false;
        changed |= button.hot != wasHot;
    }
    if (!changed) return;
    // Restarting the same timer id replaces the running timer; OnTimer is what later notices that
    // the cursor has left the window.
    SetTimer(window, kToolbarHoverTimerId, kToolbarHoverTimerMs, nullptr);
    RepaintNow(window);
}

void OnLButtonDown(HWND window, ToolbarState& state, POINT point) {
    bool changed = false;
    for (ToolbarButton& button : state.buttons) {
        const bool wasPressed = button.pressed;
        button.pressed = Inside(button, point);
        changed |= button.pressed != wasPressed;
    }
    if (changed) RepaintNow(window);
}

void OnLButtonUp(HWND window, ToolbarState& state, POINT point) {
    for (ToolbarButton& button : state.buttons) {
        button.hot = false;
        if (Inside(button, point)) {
            button.hot = true;
            // The button under the cursor is repainted, still pressed, before the command runs,
            // because the callback may take a while or pump messages.
            RepaintNow(window);
            if (state.callback) state.callback(button.command);
        }
        button.pressed = false;
    }
    // Every pressed flag is now cleared; this repaint shows the buttons raised again.
    RepaintNow(window);
}

void OnTimer(HWND window, UINT_PTR id) {
    if (id != kToolbarHoverTimerId) return;
    POINT cursor{};
    RECT area{};
    // The cursor and the window rectangle are both in screen coordinates. While the cursor is
    // inside, the timer simply keeps ticking.
    if (!GetCursorPos(&cursor) || !GetWindowRect(window, &area)) return;
    if (PtInRect(&area, cursor)) return;
    // Posted rather than handled here, so that the clearing goes through the same handler as any
    // other WM_MOUSELEAVE.
    PostMessageW(window, WM_MOUSELEAVE, 0, 0);
    KillTimer(window, kToolbarHoverTimerId);
}

void OnMouseLeave(HWND window, ToolbarState& state) {
    for (ToolbarButton& button : state.buttons) {
        button.hot = false;
        button.pressed = false;
    }
    RepaintNow(window);
}

void OnDestroy(HWND window, ToolbarState& state) {
    KillTimer(window, kToolbarHoverTimerId);
    // Cleared only when the state still names this window, so a newer toolbar made for the same
    // state is not forgotten.
    if (state.window == window) state.window = nullptr;
}

// The toolbar window's object, made with the window and deleted with it; the
// state it draws and hit-tests belongs to the explorer.
class CToolbar : public BaseWindow<CToolbar> {
public:
    static HWND Create(ToolbarState& state, HINSTANCE instance, HWND parent) {
        auto* toolbar = new (std::nothrow) CToolbar(state);
        if (!toolbar) return nullptr;
        HWND window = toolbar->CreateBound(0, kToolbarClass, kToolbarTitle, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                           0, kInitialWidth, state.height, parent, nullptr, instance);
        // Without a window nothing else deletes it.
        if (!window) delete toolbar;
        return window;
    }

private:
    friend class BaseWindow<CToolbar>;
    explicit CToolbar(ToolbarState& state) : state_(state) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnFinalMessage() { delete this; }

    ToolbarState& state_;
};

LRESULT CToolbar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd();
    // Input arriving while a command runs (its message pump re-enters here)
    // must neither light buttons nor start a second command.
    const bool inert = IsCommandBusy();
    switch (message) {
    case WM_PAINT: OnPaint(window, state_); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
        if (!inert) OnMouseMove(window, state_, MousePoint(lParam));
        break;
    case WM_LBUTTONDOWN:
        if (!inert) OnLButtonDown(window, state_, MousePoint(lParam));
        break;
    case WM_LBUTTONUP:
        if (!inert) OnLButtonUp(window, state_, MousePoint(lParam));
        break;
    case WM_TIMER: OnTimer(window, wParam); break;
    case WM_MOUSELEAVE: OnMouseLeave(window, state_); break;
    case WM_DESTROY: OnDestroy(window, state_); break;
    default: break;
    }
    // Every message except paint and erase still reaches DefWindowProcW after its handler has run.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Falls back to the executable's own module when the explorer has no instance recorded.
HINSTANCE ResourceInstance() { return g_explorer.instance ? g_explorer.instance : GetModuleHandleW(nullptr); }

HBITMAP LoadToolbarBitmap(HINSTANCE instance, int id, int width, int height) {
    return static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, width, height, LR_DEFAULTCOLOR));
}

int PictureOffset(int scalePercent) {
    // Adding the offset to a picture id selects that picture in the 150 % or 200 % set; any other
    // scale uses the 100 % ids.
    if (scalePercent == 200) return IDB_TB_SCALE200_OFFSET;
    if (scalePercent == 150) return IDB_TB_SCALE150_OFFSET;
    return 0;
}

// The picture of `id` in the set, at its own size (the 100 % background at
// the size the strip was made for).
HBITMAP LoadScaledPicture(HINSTANCE instance, int id, int scalePercent) {
    // Scaled pictures load at their resource size (0, 0). At 100 % the background is stretched to
    // 1400 pixels and the end picture to 256 pixels, both kToolbarHeight high.
    if (scalePercent != 100) return LoadToolbarBitmap(instance, id + PictureOffset(scalePercent), 0, 0);
    if (id == IDB_TB_BACKGROUND) return LoadToolbarBitmap(instance, id, kBackgroundWidth, kToolbarHeight);
    if (id == IDB_TB_END) return LoadToolbarBitmap(instance, id, kEndImageWidth, kToolbarHeight);
    return LoadToolbarBitmap(instance, id, 0, 0);
}

// Integer arithmetic truncates: 25 at 150 % gives 37.
int Scaled(int length, int scalePercent) { return length * scalePercent / 100; }

bool RegisterToolbarClass(HINSTANCE instance) {
    // A second toolbar in the same process finds the class already there.
    return RegisterProgramClass(instance, kToolbarClass, &CToolbar::WindowProc);
}

}  // namespace

int ToolbarScaleForDpi(UINT dpi) {
    // 96 dpi gives 100, 120 and 144 give 150, and 168 or more give 200.
    if (dpi < 120) return 100;
    if (dpi < 168) return 150;
    return 200;
}

void SetToolbarDpi(ToolbarState& state, UINT dpi) {
    const HINSTANCE instance = ResourceInstance();
    const int scale = ToolbarScaleForDpi(dpi);
    state.scalePercent = scale;
    state.height = Scaled(kToolbarHeight, scale);
    state.background.reset(LoadScaledPicture(instance, IDB_TB_BACKGROUND, scale));
    state.endImage.reset(LoadScaledPicture(instance, IDB_TB_END, scale));
    // Buttons go, in command-table order, to commands that have a toolbar picture, until
    // kToolbarButtonCount are filled. For example, button 2 at 150 % gets x = (5 + 130) × 150 /
    // 100 = 202 and width 75.
    int i = 0;
    for (const CommandRecord& record : CommandTable()) {
        if (!record.toolbarBitmap || i == kToolbarButtonCount) continue;
        ToolbarButton& button = state.buttons[i];
        button.x = Scaled(kButtonFirstX + kButtonStep * i, scale);
        button.y = 0;
        button.width = Scaled(kButtonWidth, scale);
        button.height = state.height;
        button.command = record.code;
        button.pressed = false;
        button.hot = false;
        button.bitmap.reset(LoadScaledPicture(instance, record.toolbarBitmap, scale));
        ++i;
    }
    // An existing window is repainted at the new scale; its size is not changed here.
    if (state.window) InvalidateRect(state.window, nullptr, FALSE);
}

HWND CreateToolbar(ToolbarState& state, HWND parent) {
    // The DPI is applied first so that the window is created with the scaled height. state.window
    // receives the result, which is null when registration or creation fails.
    SetToolbarDpi(state, WindowDpi(parent));
    const HINSTANCE instance = ResourceInstance();
    if (!RegisterToolbarClass(instance)) return nullptr;
    state.window = CToolbar::Create(state, instance, parent);
    return state.window;
}
