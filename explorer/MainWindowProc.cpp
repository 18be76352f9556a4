#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "commands/CommandTable.h"
#include "commands/ContextMenu.h"
#include "commands/RenameCommand.h"
#include "engine/EncryptJob.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/FileListDrag.h"
#include "explorer/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "vault/IdleRule.h"
#include "vault/VaultConfig.h"
#include "win/MessagePump.h"
#include "win/UiMailbox.h"

namespace {

void RedrawTreeAndList() {
    for (HWND pane : {g_dirTree.hwnd(), g_fileList.hwnd()}) {
        if (pane) InvalidateRect(pane, nullptr, TRUE);
    }
    if (g_dirTree.hwnd()) UpdateWindow(g_dirTree.hwnd());
}

void CheckIdleClose() {
    platform::Clock& clock = platform::CurrentClock();
    // Input anywhere on the desktop counts as activity.
    if (!IdleTimeExpired(clock.TickCount(), clock.LastInputTick(), g_config.idleCloseMinutes())) return;
    // The message loop ends without destroying the window.
    SaveMainWindowLayout();
    PostQuitMessage(0);
}

void RepaintPanes(HWND window) {
    BusyScope busy(true, u"Refreshing Display");
    RedrawTreeAndList();
    KillTimer(window, kTimerRepaint);
}

void RefreshListNow(HWND window, UINT_PTR id, bool disableMain) {
    KillTimer(window, id);
    BusyScope busy(disableMain, u"Refreshing Directory");
    SyncCurrentFolder();
    g_fileList.RefreshList(disableMain);
}

LRESULT OnTimer(HWND window, UINT_PTR id) {
    switch (ChooseTimerStep(id, IsCommandBusy(), EncryptionRunning())) {
    case TimerStep::kCheckIdle: CheckIdleClose(); return 1;
    case TimerStep::kPostpone:
        KillTimer(window, id);
        SetTimer(window, id, kEncryptionPostponeMs, nullptr);
        break;
    case TimerStep::kShowFreeSpace:
        KillTimer(window, id);
        ShowFreeSpace();
        break;
    case TimerStep::kRepaint: RepaintPanes(window); break;
    case TimerStep::kRefreshList: RefreshListNow(window, id, true); break;
    case TimerStep::kRefreshListEnabled: RefreshListNow(window, id, false); break;
    case TimerStep::kWait:
    case TimerStep::kIgnore: break;
    }
    return 0;
}

LRESULT OnSize(HWND window) {
    if (!g_explorer.splitter) return 1;
    KillTimer(window, kTimerResizeRefresh);
    LayOutMainWindow();
    // Re-read once the user has stopped resizing.
    SetTimer(window, kTimerResizeRefresh, kResizeRefreshDelayMs, nullptr);
    return 1;
}

// The folder under the pointer, or else the one the control highlights for
// the right click, becomes the selected folder the menu acts on.
void SelectRightClickedFolder(HWND tree) {
    TVHITTESTINFO hit{};
    const DWORD position = GetMessagePos();
    hit.pt = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ScreenToClient(tree, &hit.pt);
    HTREEITEM item = TreeView_HitTest(tree, &hit);
    if (!item || !(hit.flags & TVHT_ONITEM)) item = TreeView_GetDropHilight(tree);
    if (item) TreeView_SelectItem(tree, item);
}

LRESULT OnListNotify(NMHDR* header) {
    if (header->code == NM_RCLICK) {
        ShowListContextMenu();
        return 0;
    }
    if (header->code == LVN_ENDLABELEDITW) {
        const LVITEMW& edited = reinterpret_cast<const NMLVDISPINFOW*>(header)->item;
        if (edited.pszText) RenameListEntry(edited.iItem, reinterpret_cast<const char16_t*>(edited.pszText));
        // The item shows the new name once the list is updated from the disk.
        return FALSE;
    }
    // The list also needs every other notification: its item deletions free the records.
    return g_fileList.OnNotify(header);
}

LRESULT OnTreeNotify(NMHDR* header) {
    if (header->code == NM_RCLICK) {
        SelectRightClickedFolder(header->hwndFrom);
        ShowTreeContextMenu();
        // Handled: the control sends no WM_CONTEXTMENU of its own.
        return TRUE;
    }
    return g_dirTree.OnNotify(header);
}

bool IsDeleteKeyDown(const NMHDR* header) {
    return header->code == NM_KEYDOWN && reinterpret_cast<const NMKEY*>(header)->nVKey == VK_DELETE;
}

LRESULT OnNotify(NMHDR* header) {
    if (!header) return 0;
    if (IsDeleteKeyDown(header)) {
        RunCommand(command::kDelete);
        return 0;
    }
    if (header->hwndFrom && header->hwndFrom == g_fileList.hwnd()) return OnListNotify(header);
    if (header->hwndFrom && header->hwndFrom == g_dirTree.hwnd()) return OnTreeNotify(header);
    return 0;
}

// Mouse messages carry client coordinates, negative ones included while the
// window holds the capture.
POINT ScreenPoint(HWND window, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &point);
    return point;
}

bool OnSetCursor() {
    if (!g_fileList.dragging || !g_fileList.dragCursors[0]) return false;
    SetCursor(g_fileList.dragCursors[0]);
    return true;
}

LRESULT OnClose(HWND window) {
    // The window and its panes must outlive the command running under them.
    if (!IsCommandBusy()) DestroyWindow(window);
    return 0;
}

LRESULT OnDestroy(HWND window) {
    if (window == g_explorer.mainWindow) {
        SaveMainWindowLayout();
        g_explorer.mainWindow = nullptr;
        g_explorer.splitter = nullptr;
        g_explorer.statusBar = nullptr;
        platform::SetMainWindow(nullptr);
        SetShortcutWindow(nullptr);
        // Scans still running find it closed and stop waiting for the windows.
        UiThreadMailbox().Close();
    }
    PostQuitMessage(0);
    return 0;
}

}  // namespace

LRESULT CMainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = hwnd();
    switch (message) {
    case WM_SIZE: return OnSize(window);
    case WM_SETCURSOR:
        if (!OnSetCursor()) break;
        return TRUE;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_MOUSEMOVE:
        // A drag waits while a command runs; the next move or release carries it on.
        if (IsCommandBusy()) return 1;
        if (!DragMouseMove(wParam, ScreenPoint(window, lParam))) break;
        return 0;
    case WM_LBUTTONUP:
        if (IsCommandBusy()) return 1;
        if (!DragButtonUp(ScreenPoint(window, lParam))) break;
        return 0;
    case WM_KEYUP:
        if (wParam != VK_DELETE) break;
        RunCommand(command::kDelete);
        return 0;
    case WM_COMMAND:
        if (!RunMenuCommand(window, LOWORD(wParam))) break;
        return 0;
    case WM_TIMER: return OnTimer(window, wParam);
    case WM_DPICHANGED: RescaleMainWindow(HIWORD(wParam), lParam); return 0;
    case WM_CLOSE: return OnClose(window);
    case WM_DESTROY: return OnDestroy(window);
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
