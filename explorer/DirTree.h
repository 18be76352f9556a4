// The folder tree: a tree-view control whose items are the directory model,
// one item per folder of the drive, each holding its full path. The control
// belongs to the UI thread; background scans enumerate the disk themselves
// and carry out every change of the control, and every use of the item
// bookkeeping, as one piece of work through the UI thread's mailbox, so that
// two scans never touch the same state at once and each find-or-insert is
// atomic.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/CommandTable.h"
#include "explorer/PaneEvents.h"
#include "platform/FileSystem.h"
#include "win/MainTimers.h"

constexpr int kTreeViewId = 93;
constexpr UINT kListRefreshAfterSelectMs = 200;

// Folders still to be scanned: the folder's path with a trailing backslash
// and its item. Each scan owns its queue.
using ScanQueue = std::deque<std::pair<platform::Path, HTREEITEM>>;

class CDirTree {
public:
    CDirTree() = default;
    ~CDirTree() = default;
    CDirTree(const CDirTree&) = delete;
    CDirTree& operator=(const CDirTree&) = delete;

    // Creates the control as child kTreeViewId of `parent`, in the left
    // quarter of its client area, with the folder icons. False when the
    // control cannot be created.
    bool Create(HWND parent);
    HWND hwnd() const { return hwnd_; }
    HTREEITEM rootItem() const { return root_; }

    // The folder the tree shows at its root; the drive root unless set.
    // Set only while no scan runs.
    void SetRootPath(const platform::Path& root) { rootPath_ = root; }
    platform::Path RootPath() const;

    // Removes every item; the next Rescan builds the tree anew. UI thread.
    void Clear();
    // Draws the tree's icons again for the window's DPI.
    void RescaleIcons();

    // The first item at or below `start` (depth-first, pre-order) whose path
    // is the same as `path`; null when none. Selects, expands and shows the
    // item unless the tree is busy. Any thread.
    HTREEITEM FindItemByPath(const platform::Path& path, HTREEITEM start);

    // Adds the new subfolders of `folderPath` (ending in a backslash) under
    // `parentItem` and queues every subfolder; repaints the parent's row
    // afterwards when asked and on screen. Any thread but the UI thread's
    // message loop must run meanwhile.
    void ScanFolder(const platform::Path& folderPath, HTREEITEM parentItem, ScanQueue* queue,
                    bool repaintParent = false);
    // One entry of a scan: the existing or new item of a subfolder, queued;
    // null for files, for entries too long to hold and for a parent that is
    // gone.
    HTREEITEM AddFolderEntry(const platform::Path& folderPath, const std::u16string& name, HTREEITEM parentItem,
                             ScanQueue* queue);
    // Scans every queued folder breadth-first, queueing what it finds.
    void DrainScanQueue(ScanQueue* queue);

    // The full rescan: builds the tree the first time, afterwards adds new
    // folders and removes vanished ones. False, doing nothing, while another
    // rescan runs.
    bool Rescan();
    // Claims the rescan for a thread about to run RunClaimedRescan.
    bool ClaimRescan();
    void RunClaimedRescan();
    // Gives a claim back whose thread could not start.
    void AbandonRescan() { rescanning_.store(false); }
    bool RescanRunning() const { return rescanning_.load(); }

    // Gives `item` the path `newPath` and its last component as label, and
    // every descendant the path built from its new parent path and label.
    // False when a descendant's path would be too long. Any thread.
    bool RebaseItemPaths(HTREEITEM item, const platform::Path& newPath);

    // The watcher's changes, each carried out in one step on the UI thread.
    // None of them moves the current folder, except that a rename re-bases it
    // when it lies at or below the renamed folder.
    // The item of `path`, without selecting it; null when none.
    HTREEITEM LookupItemQuietly(const platform::Path& path);
    // Removes the item of `path` with its subtree; false when there is none.
    bool DeleteFolderItem(const platform::Path& path);
    enum class RenameResult { kNoItem, kRenamed, kFailed };
    // Re-bases the item of `oldPath` to `newPath` and re-sorts its siblings.
    RenameResult RenameFolderItem(const platform::Path& oldPath, const platform::Path& newPath);

    // The stored path of an item (empty when none). UI thread.
    platform::Path ItemPath(HTREEITEM item) const;
    // The caret item's path; empty when nothing is selected. UI thread.
    std::u16string SelectedPath() const;
    // Number of items the tree holds. UI thread.
    size_t ItemCount() const;

    // While busy, FindItemByPath leaves the selection alone. Nested scopes
    // from several threads add up.
    void EnterBusy() { busy_.fetch_add(1); }
    void LeaveBusy() { busy_.fetch_sub(1); }
    bool TreeBusy() const { return busy_.load() > 0; }

    void OnTreeSelChanged(const NMTREEVIEWW* notification);
    // The main window passes the tree's notifications here.
    LRESULT OnNotify(NMHDR* header);
    // Where drags, dropped files and label edits go; nowhere until the owner is set.
    void SetEvents(PaneEvents* events) { events_ = events; }
    // Where the tree's own command (the Delete key) goes; the explorer's
    // dispatcher unless a test listens instead.
    using CommandHandler = void (*)(int code);
    void SetCommandHandler(CommandHandler handler) { runCommand_ = handler; }

    // Dragging over the tree (drag and drop of the explorer window).
    bool HoverDropTarget();
    void BeginTreeDrag();
    void EndTreeDrag();
    bool dragging() const { return dragging_; }
    void ClearDragging() { dragging_ = false; }
    HTREEITEM dropTargetItem() const { return dropTarget_; }
    // The item the control shows drop-highlighted becomes the drop target.
    void TakeDropHighlight();
    // Removes the drop highlight and forgets the drop target, so that a
    // release away from the tree cannot land in a folder no longer shown as
    // the target.
    void ForgetDropTarget();
    void SetTreeRect(const RECT& rect) { treeRect_ = rect; }
    const RECT& treeRect() const { return treeRect_; }

    // Runs `work` on the UI thread through the mailbox and returns once it is
    // done; false, without running it, when the tree or the mailbox does not
    // exist. No lock may be held by the caller: the UI thread may be waiting
    // for it.
    bool RunOnUiThread(const std::function<void()>& work) const;

    // The control's subclass hands it every message.
    LRESULT HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT DeleteItemsReleasingPaths(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CollectSubtree(HTREEITEM item, std::vector<std::pair<HTREEITEM, wchar_t*>>* out) const;

    bool AddIcons();
    HTREEITEM InsertFolderItem(HTREEITEM parent, const std::u16string& label, const platform::Path& path, int image,
                               int selectedImage);
    HTREEITEM LookupItem(const platform::Path& path, HTREEITEM start, bool log) const;
    bool IsLiveItem(HTREEITEM item) const { return marks_.count(item) != 0; }
    struct FoundFolder {
        std::u16string name;
        platform::Path fullPath;
    };
    // Hands a group of one folder's subfolders to the UI thread in one message,
    // and queues their items; repaints the parent after it when asked.
    void AddFolderEntries(const platform::Path& folderPath, HTREEITEM parentItem, const std::vector<FoundFolder>& found,
                          bool repaintParent, ScanQueue* queue);
    void FindOrInsertChildren(HTREEITEM parent, const platform::Path& parentPath, const std::vector<FoundFolder>& found,
                              std::vector<HTREEITEM>* items);
    bool RebaseOnUiThread(HTREEITEM item, const platform::Path& newPath);
    HTREEITEM BeginRescanOnUiThread(const platform::Path& rootPath, bool* rebuilding);
    void SweepStale(HTREEITEM item);
    void RepaintIfOnScreen(HTREEITEM item) const;

    HWND hwnd_ = nullptr;
    PaneEvents* events_ = nullptr;
    CommandHandler runCommand_ = &RunCommand;
    RECT treeRect_{};
    HTREEITEM root_ = nullptr;
    HTREEITEM hover_ = nullptr;
    HTREEITEM dropTarget_ = nullptr;
    HCURSOR dragCursor_ = nullptr;
    bool dragging_ = false;
    // Set while the watcher deletes an item: the control then selects another
    // item, which must not become the current folder.
    bool keepCurrentFolder_ = false;
    // One entry per item of the control: 0 = seen by the running rescan,
    // 1 = not yet seen. Used on the UI thread only.
    std::map<HTREEITEM, int32_t> marks_;
    // The children of the parent a scan is adding to, by TreePathKey: one
    // look at them serves every subfolder the scan finds there. Forgotten
    // whenever an item is deleted or renamed. UI thread only.
    HTREEITEM indexedParent_ = nullptr;
    std::unordered_map<std::u16string, HTREEITEM> childIndex_;
    int images_[5] = {0, 0, 0, 0, 0};
    HIMAGELIST imageList_ = nullptr;
    platform::Path rootPath_;
    std::atomic<bool> rescanning_{false};
    std::atomic<int> busy_{0};
};

extern CDirTree g_dirTree;
