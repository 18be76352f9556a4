// What the commands see of the explorer window: its selection, current
// folder, focus, busy state and the few changes a command makes to the list
// and the tree. The explorer implements it and hands it over at start, so
// that no command reaches into the window's controls.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "rules/ListTexts.h"

// What a busy state replaced, so that its end can put it back.
struct SavedStatus {
    std::u16string text;
    // This busy state disabled the main window (it was enabled before).
    bool disabledMain = false;
    // An outer busy state was already open.
    bool wasBusy = false;
};

class ExplorerView {
public:
    virtual ~ExplorerView() = default;

    // The owner of every message box, clipboard and shell operation.
    virtual HWND mainWindow() const = 0;
    // The list control: the owner of its context menu.
    virtual HWND listWindow() const = 0;
    // The tree control: the owner of its context menu.
    virtual HWND treeWindow() const = 0;

    // Always ends in a backslash.
    virtual platform::Path currentFolder() const = 0;
    virtual void setCurrentFolder(const platform::Path& folder) = 0;
    // Takes the current folder from the tree's selected folder.
    virtual void syncCurrentFolder() = 0;

    // The full paths of the selected list rows, in list order.
    virtual std::vector<std::u16string> selection() const = 0;
    virtual int selectedCount() const = 0;
    // The row with the focus rectangle, or -1.
    virtual int focusedRow() const = 0;
    // False when the row has no record.
    virtual bool rowEntry(int row, ListEntry* entry) const = 0;
    // The row of `path` in the current folder (containers included), or -1.
    virtual int findRow(const platform::Path& path) const = 0;
    // Re-reads the row's entry from the disk; `row` may be -1 (nothing happens).
    virtual void updateRow(const platform::Path& path, int row) = 0;
    // The row now stands for the file at `path`.
    virtual void setRowPath(int row, const platform::Path& path) = 0;
    virtual void selectAll() = 0;

    virtual bool focusInTree() const = 0;
    virtual void focusList() = 0;
    virtual void focusTree() = 0;

    // Re-reads the list once the running command has ended, `ms` from now. Any thread.
    virtual void refreshSoon(unsigned ms) = 0;
    // Re-reads the list now; with `disableMain` the main window is disabled meanwhile.
    virtual void refreshList(bool disableMain) = 0;
    // Re-reads the current folder into the list and sorts it again, without a busy state.
    virtual void refillList() = 0;
    virtual void redrawTree() = 0;

    // Label editing of the first selected row; false when none is selected.
    virtual bool editSelectedRowLabel() = 0;
    // Label editing of the focused row, if any.
    virtual void editFocusedRowLabel() = 0;
    // Label editing of the tree's selected folder, if any.
    virtual void editTreeFolderLabel() = 0;
    // Label editing of `row`, made the only selected and focused row; -1 does nothing.
    virtual void editRowLabel(int row) = 0;
    // Where a context menu opened from the keyboard stands, in screen
    // coordinates: below the tree's selected folder or the list's focused
    // row, else at the pane's corner.
    virtual POINT contextMenuPoint(bool tree) const = 0;

    // Selects the folder in the tree, which makes it the current folder.
    virtual void showFolder(const platform::Path& folder) = 0;
    // A folder deleted from the drive leaves the tree; its parent is selected.
    virtual void forgetFolder(const platform::Path& folder) = 0;
    // Whether the tree's selected folder has a parent (it is not the drive's root).
    virtual bool selectedFolderHasParent() const = 0;
    // Selects the parent of the tree's selected folder, which makes it the
    // current folder; nothing at the drive's root.
    virtual void showParentFolder() = 0;
    // Brings the tree up to date with the drive in the background: folders
    // made or removed by other programs appear and go.
    virtual void rescanTree() = 0;

    // The flag that keeps commands from overlapping.
    virtual bool busy() const = 0;
    // Sets the busy flag and shows `text`; nested busy states restore the
    // outer one's flag, window state and text when they end.
    virtual void beginBusy(bool disableMain, SavedStatus* saved, const std::u16string& text) = 0;
    virtual void endBusy(const SavedStatus& saved) = 0;
    // Shows `text` in the status bar until the busy state that holds it ends.
    virtual void showStatus(const std::u16string& text) = 0;
    // Handles the messages waiting for the UI thread, accelerators included.
    virtual void pumpMessages() = 0;
    // Runs `work` on the UI thread and returns once it is done. No lock may
    // be held by the caller: the UI thread may be waiting for it.
    virtual void runOnUiThread(const std::function<void()>& work) = 0;
};

// The explorer the commands work on; a view of nothing until one is handed over.
ExplorerView& Explorer();
void UseExplorerView(ExplorerView* view);

// One busy state for the lifetime of the object.
class BusyScope {
public:
    BusyScope(bool disableMain, const std::u16string& text) { Explorer().beginBusy(disableMain, &saved_, text); }
    ~BusyScope() { Explorer().endBusy(saved_); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    SavedStatus saved_;
};

// Handles the messages waiting for this thread while a command runs.
inline void PumpMessages() { Explorer().pumpMessages(); }
