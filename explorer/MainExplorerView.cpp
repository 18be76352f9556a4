/*
 * Implements both the explorer interface that commands use and the event sink the panes report to,
 * as one object over the global main window, file list and directory tree. Each method reads or
 * drives those globals directly and checks that a pane's window exists before using it.
 * ConnectExplorer hands the single instance to the command table and to both panes, so it must run
 * before any of them calls back.
 */
#include "explorer/MainExplorerView.h"

#include "win/UiMailbox.h"

#include <windows.h>
#include <commctrl.h>

#include "commands/ExplorerView.h"
#include "commands/RenameCommand.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/FileListDrag.h"
#include "explorer/MainWindow.h"
#include "explorer/PaneEvents.h"
#include "explorer/ScanThreads.h"

namespace {

// True only on the thread that created the main window; false while no main window is known.
bool OnUiThread() {
    HWND main = g_explorer.mainWindow;
    return main && GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId();
}

// Every method works on the globals, so the one instance below carries no state of its own.
class MainExplorerView final : public ExplorerView, public PaneEvents {
public:
    HWND mainWindow() const override { return g_explorer.mainWindow; }
    HWND listWindow() const override { return g_fileList.hwnd(); }
    HWND treeWindow() const override { return g_dirTree.hwnd(); }

    platform::Path currentFolder() const override { return g_explorer.currentFolder; }
    void setCurrentFolder(const platform::Path& folder) override { g_explorer.currentFolder = folder; }
    void syncCurrentFolder() override { SyncCurrentFolder(); }

    std::vector<std::u16string> selection() const override { return g_fileList.GetSelectedPaths(); }
    // Zero, rather than a call on a null window, when the list is not made yet.
    int selectedCount() const override {
        HWND list = g_fileList.hwnd();
        return list ? static_cast<int>(ListView_GetSelectedCount(list)) : 0;
    }
    int focusedRow() const override {
        HWND list = g_fileList.hwnd();
        return list ? ListView_GetNextItem(list, -1, LVNI_FOCUSED) : -1;
    }
    // Copies the row's entry out; returns false, leaving *entry untouched, when the row has no
    // record.
    bool rowEntry(int row, ListEntry* entry) const override {
        const FileListItem* record = g_fileList.ItemRecord(row);
        if (!record) return false;
        *entry = record->entry;
        return true;
    }
    int findRow(const platform::Path& path) const override { return g_fileList.FindListItem(path, true); }
    void updateRow(const platform::Path& path, int row) override {
        g_fileList.SetListItemTexts(path, nullptr, row, nullptr);
    }
    void setRowPath(int row, const platform::Path& path) override {
        // Changes only the record's path; the row's shown texts are not redrawn here.
        if (FileListItem* record = g_fileList.ItemRecord(row)) record->entry.path = path;
    }
    void selectAll() override { g_fileList.SelectAllItems(); }

    bool focusInTree() const override { return g_dirTree.hwnd() && GetFocus() == g_dirTree.hwnd(); }
    void focusList() override {
        if (g_fileList.hwnd()) SetFocus(g_fileList.hwnd());
    }
    void focusTree() override {
        if (g_dirTree.hwnd()) SetFocus(g_dirTree.hwnd());
    }

    // On the UI thread the main window's list-refresh timer is set directly; setting it again
    // before it fires replaces the pending one, so a burst of requests yields a single refresh.
    void refreshSoon(unsigned ms) override {
        // A timer belongs to its window's thread: other threads ask through the mailbox.
        if (OnUiThread())
            StartMainTimer(kTimerListRefresh, ms);
        else
            UiThreadMailbox().StartTimer(kTimerListRefresh, ms);
    }
    void refreshList(bool disableMain) override { g_fileList.RefreshList(disableMain); }
    // Sorting follows the fill so that the new rows take the current column's order.
    void refillList() override {
        g_fileList.FillList(g_explorer.currentFolder);
        g_fileList.SortByCurrentColumn();
    }
    void redrawTree() override {
        HWND tree = g_dirTree.hwnd();
        if (!tree) return;
        InvalidateRect(tree, nullptr, TRUE);
        UpdateWindow(tree);
    }

    // Edits the first selected row, not the focused one; false when nothing is selected or the
    // list is missing.
    bool editSelectedRowLabel() override {
        HWND list = g_fileList.hwnd();
        const int selected = list ? ListView_GetNextItem(list, -1, LVNI_SELECTED) : -1;
        if (selected < 0) return false;
        ListView_EditLabel(list, selected);
        return true;
    }
    void editFocusedRowLabel() override {
        const int focused = focusedRow();
        if (focused >= 0) ListView_EditLabel(g_fileList.hwnd(), focused);
    }
    void editTreeFolderLabel() override {
        HWND tree = g_dirTree.hwnd();
        HTREEITEM folder = tree ? TreeView_GetSelection(tree) : nullptr;
        if (folder) TreeView_EditLabel(tree, folder);
    }

    // Clears selection and focus from every row (index -1), then gives both to this row alone, so
    // the edit starts on a single selected, visible, focused row.
    void editRowLabel(int row) override {
        HWND list = g_fileList.hwnd();
        if (!list || row < 0) return;
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, row, FALSE);
        SetFocus(list);
        ListView_EditLabel(list, row);
    }
    // The bottom-left corner of the selected folder's or focused row's label, in screen
    // coordinates; the pane's own top-left corner when there is no such item.
    POINT contextMenuPoint(bool tree) const override {
        HWND pane = tree ? g_dirTree.hwnd() : g_fileList.hwnd();
        POINT point{0, 0};
        if (!pane) return point;
        RECT area{};
        if (tree) {
            HTREEITEM folder = TreeView_GetSelection(pane);
            if (folder && TreeView_GetItemRect(pane, folder, &area, TRUE)) point = {area.left, area.bottom};
        } else {
            const int row = ListView_GetNextItem(pane, -1, LVNI_FOCUSED);
            if (row >= 0 && ListView_GetItemRect(pane, row, &area, LVIR_LABEL)) point = {area.left, area.bottom};
        }
        ClientToScreen(pane, &point);
        return point;
    }

    // Relies on FindItemByPath for its effect on the tree; the item it returns is dropped.
    void showFolder(const platform::Path& folder) override { g_dirTree.FindItemByPath(folder, g_dirTree.rootItem()); }
    void forgetFolder(const platform::Path& folder) override {
        HWND tree = g_dirTree.hwnd();
        if (!tree) return;
        HTREEITEM item = g_dirTree.FindItemByPath(folder, g_dirTree.rootItem());
        if (!item) return;
        HTREEITEM parent = TreeView_GetParent(tree, item);
        TreeView_DeleteItem(tree, item);
        // Selecting the parent moves the tree's caret off the deleted branch.
        if (parent) TreeView_SelectItem(tree, parent);
    }
    bool selectedFolderHasParent() const override {
        HWND tree = g_dirTree.hwnd();
        HTREEITEM caret = tree ? TreeView_GetSelection(tree) : nullptr;
        // A root folder, which has no parent, gives false, as does an empty tree.
        return caret && TreeView_GetParent(tree, caret);
    }

    void showParentFolder() override {
        HWND tree = g_dirTree.hwnd();
        HTREEITEM caret = tree ? TreeView_GetSelection(tree) : nullptr;
        HTREEITEM parent = caret ? TreeView_GetParent(tree, caret) : nullptr;
        if (parent) TreeView_SelectItem(tree, parent);
    }
    void rescanTree() override { StartRescanThread(); }

    bool busy() const override { return IsCommandBusy(); }
    void beginBusy(bool disableMain, SavedStatus* saved, const std::u16string& text) override {
        BeginBusy(disableMain, saved, text);
    }
    void endBusy(const SavedStatus& saved) override { EndBusy(saved); }
    void showStatus(const std::u16string& text) override { SetStatusText(text); }
    void pumpMessages() override { PumpMainWindowMessages(); }
    // Work from other threads reaches the UI thread through the mailbox opened when the main
    // window is made.
    void runOnUiThread(const std::function<void()>& work) override { UiThreadMailbox().Run(work); }

    void filesDropped(HWND pane, HDROP drop) override { DropShellFiles(pane, drop); }
    void listDragStarted(const NMLISTVIEW* notification) override { StartListDrag(notification); }
    void listDragReleased() override { EndListDrag(); }
    void treeDragStarted(const NMTREEVIEWW* notification) override { StartTreeDrag(notification); }
    void treeFolderRenamed(const platform::Path& folder, const wchar_t* newText) override {
        RenameTreeFolder(folder, newText);
    }
};

// It lives for the whole process, as the pointers handed out below require.
MainExplorerView s_view;

}  // namespace

// One object serves three users: the commands see it as ExplorerView, the list and the tree as
// PaneEvents.
void ConnectExplorer() {
    UseExplorerView(&s_view);
    g_fileList.SetEvents(&s_view);
    g_dirTree.SetEvents(&s_view);
}
