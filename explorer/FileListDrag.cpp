#include "explorer/FileListDrag.h"

#include <string>
#include <vector>

#include "commands/DragDropCommand.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainWindow.h"
#include "platform/Capacities.h"
#include "rules/TreePaths.h"

namespace {

// Only the first selected items decide the cursor: looking at every item of a
// huge selection would hold up the start of the drag.
constexpr int kCursorSampleItems = 39;
// Rows a little above and below a repainted item, so no highlight is left over.
constexpr int kRepaintMargin = 40;
constexpr UINT kRepaintAfterDropMs = 300;
// Longest path the drag source and a drop's destination may have, in units.
constexpr size_t kDragPathUnits = capacity::kLongPathUnits - 1;

enum DragCursor { kFilesCursor = 0, kFoldersCursor = 2, kFilesAndFoldersCursor = 3 };

RECT WindowRect(HWND window) {
    RECT area{};
    if (window) GetWindowRect(window, &area);
    return area;
}

bool Inside(const RECT& area, POINT point) { return PtInRect(&area, point) != FALSE; }

void TakeDragRects() {
    g_fileList.listRect = WindowRect(g_fileList.hwnd());
    g_dirTree.SetTreeRect(WindowRect(g_dirTree.hwnd()));
}

void RepaintListItem(int index) {
    HWND list = g_fileList.hwnd();
    RECT area{};
    if (!ListView_GetItemRect(list, index, &area, LVIR_BOUNDS)) return;
    area.top -= kRepaintMargin;
    area.bottom += kRepaintMargin;
    InvalidateRect(list, &area, TRUE);
    UpdateWindow(list);
}

void SetDropHighlight(int index, bool on) {
    ListView_SetItemState(g_fileList.hwnd(), index, on ? LVIS_DROPHILITED : 0, LVIS_DROPHILITED);
}

// The list item on whose icon or label `clientPoint` lies, or -1.
int ListItemAt(POINT clientPoint) {
    LVHITTESTINFO hit{};
    hit.pt = clientPoint;
    const int index = ListView_HitTest(g_fileList.hwnd(), &hit);
    return (hit.flags & LVHT_ONITEM) ? index : -1;
}

const FileListItem* FolderRecord(int index) {
    const FileListItem* record = g_fileList.ItemRecord(index);
    return record && record->entry.isFolder ? record : nullptr;
}

void CancelDrag() {
    g_dirTree.EndTreeDrag();
    EndListDrag();
    // A tree drag left flagged would turn a later button release into a move.
    g_dirTree.ClearDragging();
}

// The folder the dragged items go to; false when the release is over none.
bool FindDropTarget(POINT point, bool treeDrag, std::u16string* target) {
    if (g_fileList.hitItem != -1) {
        const FileListItem* folder = FolderRecord(g_fileList.hitItem);
        if (!folder) return false;
        *target = folder->entry.path;
        return true;
    }
    if (!treeDrag) {
        // List items released on the list's own background stay where they are.
        if (Inside(WindowRect(g_fileList.hwnd()), point)) return false;
        if (!Inside(WindowRect(g_dirTree.hwnd()), point)) return false;
    } else if (!Inside(WindowRect(g_explorer.mainWindow), point)) {
        return false;
    }
    if (Inside(g_fileList.listRect, point)) {
        *target = g_explorer.currentFolder;
        return true;
    }
    // Anywhere but over the tree (the toolbar, the status bar) no folder is
    // shown as the target, so none may receive the items.
    if (!Inside(g_dirTree.treeRect(), point)) return false;
    HTREEITEM item = g_dirTree.dropTargetItem();
    if (!item) return false;
    *target = g_dirTree.ItemPath(item);
    return !target->empty();
}

}  // namespace

void StartListDrag(const NMLISTVIEW* notification) {
    g_dirTree.ClearDragging();
    g_explorer.dragSourceFolder = g_explorer.currentFolder;
    BeginListDrag(notification);
    TakeDragRects();
}

void StartTreeDrag(const NMTREEVIEWW* notification) {
    g_fileList.dragging = false;
    // A list folder hit during an earlier drag must not become this drag's target.
    g_fileList.hitItem = -1;
    g_fileList.dropItem = -1;
    const HTREEITEM item = notification->itemNew.hItem;
    const platform::Path path = g_dirTree.ItemPath(item);
    // The root holds the program and its configuration: it never moves. Nor
    // does a folder whose path would have to be cut, naming another folder.
    if (!item || item == g_dirTree.rootItem() || path.empty() || path.size() > kDragPathUnits) {
        g_dirTree.ForgetDropTarget();
        return;
    }
    g_explorer.dragSourceFolder = path;
    TakeDragRects();
    g_dirTree.BeginTreeDrag();
}

void BeginListDrag(const NMLISTVIEW*) {
    HWND list = g_fileList.hwnd();
    g_fileList.hitItem = -1;
    g_fileList.dropItem = -1;
    g_fileList.dragging = true;
    g_fileList.listRect = WindowRect(list);
    bool anyFolder = false;
    bool anyFile = false;
    int looked = 0;
    for (int index = ListView_GetNextItem(list, -1, LVNI_SELECTED); index != -1 && looked < kCursorSampleItems;
         index = ListView_GetNextItem(list, index, LVNI_SELECTED), ++looked) {
        const FileListItem* record = g_fileList.ItemRecord(index);
        if (!record) continue;
        if (record->entry.isFolder)
            anyFolder = true;
        else
            anyFile = true;
    }
    const DragCursor cursor = anyFolder && anyFile ? kFilesAndFoldersCursor : anyFile ? kFilesCursor : kFoldersCursor;
    if (g_fileList.dragCursors[cursor]) SetCursor(g_fileList.dragCursors[cursor]);
    if (g_explorer.mainWindow) SetCapture(g_explorer.mainWindow);
}

void ListDragMove(POINT screenPoint) {
    HWND list = g_fileList.hwnd();
    if (!list) return;
    POINT client = screenPoint;
    ScreenToClient(list, &client);
    const int index = ListItemAt(client);
    g_fileList.hitItem = index;
    if (index == -1 || index == g_fileList.dropItem) return;
    if (g_fileList.dropItem != -1) {
        SetDropHighlight(g_fileList.dropItem, false);
        RepaintListItem(g_fileList.dropItem);
    }
    if (FolderRecord(index)) {
        SetDropHighlight(index, true);
        RepaintListItem(index);
        g_fileList.dropItem = index;
    } else {
        g_fileList.hitItem = -1;
        g_fileList.dropItem = -1;
    }
}

void ClearListDropHighlight() {
    if (g_fileList.dropItem == -1) return;
    SetDropHighlight(g_fileList.dropItem, false);
    RepaintListItem(g_fileList.dropItem);
    g_fileList.dropItem = -1;
}

void EndListDrag() {
    ReleaseCapture();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    g_fileList.dragging = false;
    HWND list = g_fileList.hwnd();
    if (!list) return;
    SetDropHighlight(g_fileList.dropItem, false);
    g_fileList.dropItem = 0;
    InvalidateRect(list, nullptr, TRUE);
}

void DropDraggedItems(POINT screenPoint) {
    const bool treeDrag = g_dirTree.dragging();
    std::u16string target;
    if (!FindDropTarget(screenPoint, treeDrag, &target)) {
        CancelDrag();
        return;
    }
    g_dirTree.EndTreeDrag();
    EndListDrag();
    // Cleared before the shell's modal dialogs run: a release arriving
    // meanwhile must not start a second move.
    g_dirTree.ClearDragging();
    const std::vector<std::u16string> sources =
        treeDrag ? std::vector<std::u16string>{g_explorer.dragSourceFolder} : g_fileList.GetSelectedPaths();
    MoveDraggedItems(sources, target);
}

bool DragMouseMove(WPARAM keys, POINT screenPoint) {
    const bool buttonDown = (keys & MK_LBUTTON) != 0;
    if (g_dirTree.dragging()) {
        if (Inside(g_dirTree.treeRect(), screenPoint)) {
            g_dirTree.TakeDropHighlight();
            if (!buttonDown) {
                DropDraggedItems(screenPoint);
                return true;
            }
        } else {
            g_dirTree.ForgetDropTarget();
        }
    } else if (g_fileList.dragging) {
        if (!Inside(g_dirTree.treeRect(), screenPoint)) g_dirTree.ForgetDropTarget();
        if (!Inside(g_fileList.listRect, screenPoint)) ClearListDropHighlight();
        // The release went elsewhere (another window took the capture): drop where the pointer is.
        if (!buttonDown) {
            DropDraggedItems(screenPoint);
            return true;
        }
    } else {
        return false;
    }
    ListDragMove(screenPoint);
    g_dirTree.HoverDropTarget();
    return true;
}

bool DragButtonUp(POINT screenPoint) {
    if (!g_fileList.dragging && !g_dirTree.dragging()) return false;
    DropDraggedItems(screenPoint);
    StartMainTimer(kTimerRepaint, kRepaintAfterDropMs);
    return true;
}

void DropShellFiles(HWND window, HDROP drop) {
    SyncCurrentFolder();
    POINT point{};
    DragQueryPoint(drop, &point);
    std::u16string target;
    if (window && window == g_dirTree.hwnd()) {
        TVHITTESTINFO hit{};
        hit.pt = point;
        const HTREEITEM item = TreeView_HitTest(window, &hit);
        if (!item || !(hit.flags & TVHT_ONITEM)) return;
        target = g_dirTree.ItemPath(item);
    } else if (window && window == g_fileList.hwnd()) {
        const FileListItem* folder = FolderRecord(ListItemAt(point));
        target = folder ? folder->entry.path : g_explorer.currentFolder;
    }
    if (target.empty()) return;
    CopyDroppedFiles(drop, target);
}
