/*
 * Keeps the explorer's folder tree in a subclassed tree-view control whose items each own a heap
 * copy of their folder path in lParam. Every step that touches the control goes through
 * RunOnUiThread, and the file-system enumeration stays on the calling thread. A rescan first marks
 * every item stale, then scans folder by folder through a queue. Found subfolders are handed over
 * in groups, matched against a per-parent index or inserted, and marked seen; afterwards
 * SweepStale deletes whatever is still stale. Deletion goes through the control's own proc, which
 * frees path copies only after the control has let go of the items. Renames, watcher lookups and
 * drag-and-drop reuse the same items.
 */
#include "explorer/DirTree.h"

#include <shellapi.h>

#include <cstring>
#include <cwchar>

#include "explorer/Dpi.h"
#include "explorer/ExplorerState.h"
#include "platform/Capacities.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "rules/ListTexts.h"
#include "rules/TreePaths.h"
#include "win/ControlSubclass.h"
#include "win/UiMailbox.h"

CDirTree g_dirTree;

namespace {

constexpr size_t kLabelUnits = capacity::kLongPathUnits;
constexpr size_t kLookupLineUnits = 1024;

enum ImageSlot { kPadlockImage, kFolderImage, kFolderOpenImage, kFolderLockedImage, kDriveImage };
// Indexed by ImageSlot: the two lists must name the same icons in the same order, since AddIcons
// stores each slot's image index under that slot.
constexpr int kIconIds[5] = {IDI_PADLOCK, IDI_FOLDER, IDI_FOLDER_OPEN, IDI_FOLDER_LOCKED, IDI_VAULT_DRIVE};

using platform::FindHandle;

// Falls back to the running module's handle when the explorer has not recorded its instance yet.
HINSTANCE ResourceInstance() { return g_explorer.instance ? g_explorer.instance : GetModuleHandleW(nullptr); }

// A null pointer, such as an item without a path, gives an empty path.
platform::Path FromWide(const wchar_t* text) {
    return text ? platform::Path(reinterpret_cast<const char16_t*>(text)) : platform::Path();
}

// Two terminating zeros. The copy is owned by the item whose lParam holds it and is freed with
// delete[] when the item is deleted or its path is rebased.
wchar_t* NewPathCopy(const platform::Path& path) {
    wchar_t* copy = new wchar_t[path.size() + 2];
    std::wmemcpy(copy, platform::W(path), path.size() + 1);
    copy[path.size() + 1] = 0;
    return copy;
}

// Items store folder paths without a trailing backslash, the drive root with it.
platform::Path StoredForm(const platform::Path& path) {
    // For example "C:\Docs\" becomes "C:\Docs", while a drive root such as "C:\" and a one-unit
    // path stay as they are.
    if (path.size() > 1 && IsPathSeparator(path.back()) && !IsDriveRoot(path)) return path.substr(0, path.size() - 1);
    return path;
}

bool IsDirectory(const platform::Path& path) {
    // A path that does not exist gives INVALID_FILE_ATTRIBUTES and so counts as not a directory.
    const DWORD attributes = GetFileAttributesW(platform::W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

// ----------------------------------------------------------------- creation --

bool CDirTree::Create(HWND parent) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RECT client{};
    GetClientRect(parent, &client);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeViewId));
    // WS_EX_ACCEPTFILES lets WM_DROPFILES reach the subclassed proc below.
    HWND tree = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_NOPARENTNOTIFY, WC_TREEVIEWW, L"", style, 0, 32,
                                client.right / 4, client.bottom - 56, parent, id, ResourceInstance(), nullptr);
    if (!tree) return false;
    hwnd_ = tree;
    // Clears handles and marks left by an earlier tree, which would name items of a destroyed
    // control.
    root_ = nullptr;
    marks_.clear();
    dragCursor_ = LoadCursorW(ResourceInstance(), MAKEINTRESOURCEW(IDC_CURSOR_DRAG_FOLDERS));
    // Without the subclass, insertions would get no mark and deleted items would keep their path
    // copies, so the tree is not kept.
    if (!SubclassControl(tree, this)) {
        DestroyWindow(tree);
        hwnd_ = nullptr;
        return false;
    }
    // A tree whose icons failed to load still counts as created.
    AddIcons();
    return true;
}

bool CDirTree::AddIcons() {
    // Drawn for the window's DPI from the icon files' own larger images.
    const int size = SmallIconSize(g_explorer.dpi);
    // On failure imageList_ becomes null, which RescaleIcons relies on to restore the previous
    // list.
    imageList_ = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 4, 10);
    if (!imageList_) return false;
    for (int slot = 0; slot < 5; ++slot) {
        HICON icon = static_cast<HICON>(
            LoadImageW(ResourceInstance(), MAKEINTRESOURCEW(kIconIds[slot]), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        // A slot whose icon could not be loaded holds -1, so its items show no picture.
        images_[slot] = icon ? ImageList_AddIcon(imageList_, icon) : -1;
        if (icon) DestroyIcon(icon);
    }
    SendMessageW(hwnd_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(imageList_));
    return true;
}

void CDirTree::RescaleIcons() {
    HIMAGELIST old = imageList_;
    // The slots keep their order, so every item's picture stays right.
    if (!AddIcons()) {
        // The old list is still attached to the control, so it is kept rather than leaving the
        // tree with a null list.
        imageList_ = old;
        return;
    }
    // Destroyed only after AddIcons has attached the new list, so the control never draws from a
    // freed one.
    if (old) ImageList_Destroy(old);
}

platform::Path CDirTree::RootPath() const {
    // With no explicit root path, the tree's root is the root of the explorer's current drive.
    return rootPath_.empty() ? DriveRootPath(g_explorer.driveLetter) : rootPath_;
}

void CDirTree::Clear() {
    // Sent through the subclassed proc, so every item's path copy is freed along with the items.
    if (hwnd_) SendMessageW(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    root_ = nullptr;
}

// ------------------------------------------------------ the tree's own proc --

LRESULT CDirTree::HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TVM_INSERTITEMW: {
        // Every item, whoever inserts it, gets its entry, so that the entries
        // name exactly the items that exist.
        const LRESULT item = CallControlProc(window, message, wParam, lParam);
        // Mark 0 means seen on the current scan. A rescan sets every mark to 1, and SweepStale
        // deletes items still at 1.
        if (item) marks_[reinterpret_cast<HTREEITEM>(item)] = 0;
        return item;
    }
    // Asks the dialog manager to leave every key to the tree, so Delete and Enter are not taken
    // for dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        // The control reports keys to its parent only as TVN_KEYDOWN, which
        // carries no command: the folder's Delete starts here.
        if (wParam == VK_DELETE) runCommand_(command::kDelete);
        return CallControlProc(window, message, wParam, lParam);
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        if (events_) events_->filesDropped(window, drop);
        // The drop handle is released right after the handler returns, so the handler must not
        // keep it.
        DragFinish(drop);
        return 0;
    }
    case TVM_DELETEITEM:
    // WM_DESTROY is routed here too, so a destroyed tree frees every item's path copy.
    case WM_DESTROY: return DeleteItemsReleasingPaths(window, message, wParam, lParam);
    case WM_NCDESTROY: {
        if (imageList_) ImageList_Destroy(imageList_);
        imageList_ = nullptr;
        hwnd_ = nullptr;
        // Later calls see a null hwnd_ and do nothing, and RunOnUiThread skips queued work.
        root_ = hover_ = dropTarget_ = nullptr;
        return CallControlProc(window, message, wParam, lParam);
    }
    default: return CallControlProc(window, message, wParam, lParam);
    }
}

// Releases the path copies only after the control has let go of the items, so
// that the parent's deletion notifications can still read them.
LRESULT CDirTree::DeleteItemsReleasingPaths(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::vector<std::pair<HTREEITEM, wchar_t*>> doomed;
    // WM_DESTROY, a null item and TVI_ROOT all mean every item, so every top-level subtree is
    // collected.
    HTREEITEM target = message == TVM_DELETEITEM ? reinterpret_cast<HTREEITEM>(lParam) : TVI_ROOT;
    if (!target || target == TVI_ROOT) {
        for (HTREEITEM top = NextItem(window, nullptr, TVGN_ROOT); top; top = NextItem(window, top, TVGN_NEXT))
            CollectSubtree(top, &doomed);
    } else if (IsLiveItem(target)) {
        CollectSubtree(target, &doomed);
    }
    // The child index may hold handles that are about to vanish, so it is rebuilt on the next use.
    indexedParent_ = nullptr;
    childIndex_.clear();
    const LRESULT result = CallControlProc(window, message, wParam, lParam);
    // When the control refuses the deletion, the items stay and so must their paths and marks.
    if (message == TVM_DELETEITEM && !result) return result;
    for (auto& [item, path] : doomed) {
        marks_.erase(item);
        delete[] path;
        if (item == root_) root_ = nullptr;
        if (item == hover_) hover_ = nullptr;
        // Cached handles that named a deleted item are cleared so they cannot be reused for a
        // different item later.
        if (item == dropTarget_) dropTarget_ = nullptr;
    }
    return result;
}

void CDirTree::CollectSubtree(HTREEITEM item, std::vector<std::pair<HTREEITEM, wchar_t*>>* out) const {
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    // Goes straight to the control's proc, since the subclass is already handling the deletion.
    // Recursion depth equals the subtree's depth.
    CallControlProc(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    out->emplace_back(item, reinterpret_cast<wchar_t*>(data.lParam));
    for (HTREEITEM child = NextItem(hwnd_, item, TVGN_CHILD); child; child = NextItem(hwnd_, child, TVGN_NEXT))
        CollectSubtree(child, out);
}

bool CDirTree::RunOnUiThread(const std::function<void()>& work) const {
    // The tree may go while the work waits in the mailbox.
    bool ran = false;
    // The work is skipped when the tree has been destroyed by the time the mailbox runs it, and
    // then false is returned.
    UiThreadMailbox().Run([&] {
        if (!hwnd_) return;
        work();
        ran = true;
    });
    return ran;
}

// ------------------------------------------------------------------- items --

platform::Path CDirTree::ItemPath(HTREEITEM item) const {
    if (!hwnd_ || !item) return {};
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    // An empty path means no tree, a null item or a failed read. An item without a path copy also
    // gives empty.
    if (!SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return {};
    return FromWide(reinterpret_cast<const wchar_t*>(data.lParam));
}

std::u16string CDirTree::SelectedPath() const {
    if (!hwnd_) return {};
    // The caret item, or an empty path when nothing is selected.
    return ItemPath(NextItem(hwnd_, nullptr, TVGN_CARET));
}

size_t CDirTree::ItemCount() const { return hwnd_ ? static_cast<size_t>(SendMessageW(hwnd_, TVM_GETCOUNT, 0, 0)) : 0; }

HTREEITEM CDirTree::InsertFolderItem(HTREEITEM parent, const std::u16string& label, const platform::Path& path,
                                     int image, int selectedImage) {
    // Copied because the insert structure needs a non-const text pointer.
    std::u16string text = label;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    // TVI_SORT places the item among its siblings by label at insertion only; later label changes
    // need TVM_SORTCHILDREN.
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(platform::W(text));
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    wchar_t* copy = NewPathCopy(path);
    insert.item.lParam = reinterpret_cast<LPARAM>(copy);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // On failure no item owns the copy, so it is freed here; on success the item owns it.
    if (!item) delete[] copy;
    return item;
}

// Depth-first from start, parent before children, returning the first item whose stored path
// matches. Items with an empty path are not compared, but their children are still searched.
HTREEITEM CDirTree::LookupItem(const platform::Path& path, HTREEITEM start, bool log) const {
    const platform::Path stored = ItemPath(start);
    if (log) {
        wchar_t line[kLookupLineUnits];
        // When logging, each comparison is written to the debugger as "wanted => stored".
        std::swprintf(line, kLookupLineUnits, L"%ls => %ls\n", platform::W(path), platform::W(stored));
        OutputDebugStringW(line);
    }
    if (!stored.empty() && SameTreePath(stored, path)) return start;
    for (HTREEITEM child = NextItem(hwnd_, start, TVGN_CHILD); child; child = NextItem(hwnd_, child, TVGN_NEXT))
        if (HTREEITEM found = LookupItem(path, child, log)) return found;
    return nullptr;
}

HTREEITEM CDirTree::FindItemByPath(const platform::Path& path, HTREEITEM start) {
    HTREEITEM found = nullptr;
    RunOnUiThread([&] {
        HTREEITEM from = start ? start : root_;
        // A null start means the root. A dead start or a missing root returns null without
        // searching.
        if (!from || !IsLiveItem(from)) return;
        found = LookupItem(path, from, true);
        // While the tree is busy the item is found and returned but not selected, expanded or
        // scrolled to.
        if (!found || TreeBusy()) return;
        SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
        SendMessageW(hwnd_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(found));
        SendMessageW(hwnd_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
    });
    return found;
}

// ------------------------------------------------------------------- scans --

// The parent is checked against the folder it stood for when it was queued: it
// may have been deleted since, and its handle even reused for another item.
void CDirTree::FindOrInsertChildren(HTREEITEM parent, const platform::Path& parentPath,
                                    const std::vector<FoundFolder>& found, std::vector<HTREEITEM>* items) {
    items->assign(found.size(), nullptr);
    // On a mismatch every slot stays null, so nothing is inserted under a parent that now stands
    // for another folder or none.
    if (!IsLiveItem(parent) || !SameTreePath(ItemPath(parent), parentPath)) return;
    // ScanFolder sends one folder's subfolders in several groups, so the index is built once per
    // parent and reused for each group.
    if (indexedParent_ != parent) {
        // Looking at every sibling again for each subfolder made a rescan of
        // a drive with wide folders take many times its enumeration.
        childIndex_.clear();
        for (HTREEITEM child = NextItem(hwnd_, parent, TVGN_CHILD); child; child = NextItem(hwnd_, child, TVGN_NEXT))
            childIndex_.emplace(TreePathKey(ItemPath(child)), child);
        indexedParent_ = parent;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        const platform::Path key = TreePathKey(found[i].fullPath);
        const auto known = childIndex_.find(key);
        // An index entry whose item has since been deleted is treated as absent, and a fresh item
        // is inserted.
        HTREEITEM item = known != childIndex_.end() && IsLiveItem(known->second) ? known->second : nullptr;
        if (!item) {
            item = InsertFolderItem(parent, found[i].name, found[i].fullPath, images_[kFolderImage],
                                    images_[kFolderOpenImage]);
            if (item) childIndex_[key] = item;
        }
        // Marks found items seen. On a rescan, for example, a folder still on disk goes from 1 to
        // 0, while one removed from disk stays at 1 and is swept.
        if (item) marks_[item] = 0;
        (*items)[i] = item;
    }
}

void CDirTree::AddFolderEntries(const platform::Path& folderPath, HTREEITEM parentItem,
                                const std::vector<FoundFolder>& found, bool repaintParent, ScanQueue* queue) {
    std::vector<HTREEITEM> items;
    RunOnUiThread([&] {
        FindOrInsertChildren(parentItem, folderPath, found, &items);
        if (repaintParent) RepaintIfOnScreen(parentItem);
    });
    // The queue is filled on this thread after the UI work, with the trailing backslash
    // ScanFolder's enumeration expects; items that could not be inserted are not queued.
    if (!queue) return;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) queue->emplace_back(found[i].fullPath + u'\\', items[i]);
}

HTREEITEM CDirTree::AddFolderEntry(const platform::Path& folderPath, const std::u16string& name, HTREEITEM parentItem,
                                   ScanQueue* queue) {
    platform::Path fullPath;
    // A name that would make the path too long, or a path that is not a folder, gives null and
    // nothing is inserted.
    if (!JoinTreePath(folderPath, name, kTreePathUnits, &fullPath)) return nullptr;
    if (!IsDirectory(fullPath)) return nullptr;
    std::vector<HTREEITEM> items;
    const std::vector<FoundFolder> found{{name, fullPath}};
    RunOnUiThread([&] { FindOrInsertChildren(parentItem, folderPath, found, &items); });
    HTREEITEM item = items.empty() ? nullptr : items.front();
    if (item && queue) queue->emplace_back(fullPath + u'\\', item);
    return item;
}

void CDirTree::ScanFolder(const platform::Path& folderPath, HTREEITEM parentItem, ScanQueue* queue,
                          bool repaintParent) {
    // Subfolders go to the UI thread in groups: one message for each was most
    // of a rescan's time, and a group small enough keeps the UI's wait short.
    constexpr size_t kGroupSize = 64;
    std::vector<FoundFolder> group;
    platform::Path pattern;
    // If no pattern can be formed, nothing is enumerated, but a requested repaint is still sent
    // below.
    if (EnumerationPattern(folderPath, &pattern)) {
        WIN32_FIND_DATAW entry{};
        FindHandle find(pattern, &entry);
        if (find.ok()) {
            do {
                // The entry already says whether it is a folder: asking the file
                // system again for each of a drive's files made a rescan ten times
                // slower than enumerating the drive.
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
                const std::u16string name = FromWide(entry.cFileName);
                if (IsSkippedDirectoryEntry(name)) continue;
                platform::Path fullPath;
                // Only folders reach this check; one whose joined path would be too long is left
                // out.
                if (!JoinTreePath(folderPath, name, kTreePathUnits, &fullPath) || !IsDirectory(fullPath)) continue;
                group.push_back({name, fullPath});
                if (group.size() == kGroupSize) {
                    AddFolderEntries(folderPath, parentItem, group, false, queue);
                    group.clear();
                }
            } while (find.Next(&entry));
        }
    }
    // Sends the last partial group. With repaintParent set, even an empty group is sent so that
    // the parent's row is redrawn.
    if (!group.empty() || repaintParent) AddFolderEntries(folderPath, parentItem, group, repaintParent, queue);
}

void CDirTree::RepaintIfOnScreen(HTREEITEM item) const {
    if (!IsLiveItem(item)) return;
    RECT area{};
    std::memcpy(&area, &item, sizeof item);  // the message takes the item in the rectangle
    // Skips items the control reports as not visible, and rows whose top is above 1.
    if (!SendMessageW(hwnd_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&area)) || area.top < 1) return;
    InvalidateRect(hwnd_, &area, FALSE);
    UpdateWindow(hwnd_);
}

void CDirTree::DrainScanQueue(ScanQueue* queue) {
    while (!queue->empty()) {
        const auto [path, item] = queue->front();
        queue->pop_front();
        // ScanFolder appends subfolders at the back, so the tree is scanned level by level and
        // each parent is repainted once its children are in.
        ScanFolder(path, item, queue, true);
    }
}

HTREEITEM CDirTree::BeginRescanOnUiThread(const platform::Path& rootPath, bool* rebuilding) {
    // Every item starts stale; whatever the scan finds again is reset to 0.
    for (auto& entry : marks_) entry.second = 1;
    indexedParent_ = nullptr;
    childIndex_.clear();
    *rebuilding = root_ == nullptr;
    if (*rebuilding) {
        const platform::Path stored = StoredForm(rootPath);
        root_ = InsertFolderItem(TVI_ROOT, stored, stored, images_[kDriveImage], images_[kDriveImage]);
    }
    // The root is always seen, even when it already existed.
    if (root_) marks_[root_] = 0;
    return root_;
}

void CDirTree::SweepStale(HTREEITEM item) {
    HTREEITEM child = NextItem(hwnd_, item, TVGN_CHILD);
    while (child) {
        // Taken before any deletion, because a deleted child can no longer lead to its sibling.
        HTREEITEM next = NextItem(hwnd_, child, TVGN_NEXT);
        auto mark = marks_.find(child);
        // A stale child is deleted with its whole subtree, while a live one is searched for stale
        // children of its own.
        if (mark != marks_.end() && mark->second == 1)
            SendMessageW(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
        else
            SweepStale(child);
        child = next;
    }
}

bool CDirTree::ClaimRescan() {
    bool expected = false;
    // Only one caller can turn the flag from false to true; it stays claimed until
    // RunClaimedRescan clears it.
    return rescanning_.compare_exchange_strong(expected, true);
}

bool CDirTree::Rescan() {
    // False when a rescan is already running; no second one is queued.
    if (!ClaimRescan()) return false;
    RunClaimedRescan();
    return true;
}

void CDirTree::RunClaimedRescan() {
    EnterBusy();
    const platform::Path rootPath = RootPath();
    bool rebuilding = false;
    HTREEITEM root = nullptr;
    RunOnUiThread([&] { root = BeginRescanOnUiThread(rootPath, &rebuilding); });
    if (root) {
        ScanQueue queue;
        platform::Path rootFolder;
        // If the root folder cannot be formed, nothing is found, and the sweep then removes every
        // earlier child of the root.
        if (CurrentFolderFor(StoredForm(rootPath), &rootFolder)) ScanFolder(rootFolder, root, &queue);
        // A new root is expanded and selected after its first level is in, so it opens showing its
        // folders.
        if (rebuilding) {
            RunOnUiThread([&] {
                if (!IsLiveItem(root)) return;
                SendMessageW(hwnd_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
                SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
            });
        }
        DrainScanQueue(&queue);
        RunOnUiThread([&] {
            // The sweep waits for the whole queue, since an item is stale only when no level of
            // the scan found it.
            if (IsLiveItem(root)) SweepStale(root);
        });
    }
    LeaveBusy();
    // Released last, so a new rescan cannot start while this one still touches the tree.
    rescanning_.store(false);
}

// ---------------------------------------------------------------- renaming --

bool CDirTree::RebaseOnUiThread(HTREEITEM item, const platform::Path& newPath) {
    if (!IsLiveItem(item)) return false;
    // Paths below this item are about to change, so the child index by path would be wrong.
    indexedParent_ = nullptr;
    childIndex_.clear();
    TVITEMW data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    // The label becomes the last component of the new path. For example, rebasing "C:\A\Old" to
    // "C:\A\New" relabels it "New" and gives its child "x" the path "C:\A\New\x".
    std::u16string label = LastComponent(newPath);
    TVITEMW update{};
    update.mask = TVIF_PARAM | TVIF_TEXT | TVIF_HANDLE;
    update.hItem = item;
    update.pszText = const_cast<wchar_t*>(platform::W(label));
    update.lParam = reinterpret_cast<LPARAM>(NewPathCopy(newPath));
    SendMessageW(hwnd_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&update));
    // The old copy is freed only after the control holds the new one, so the item never points at
    // freed memory.
    delete[] reinterpret_cast<wchar_t*>(data.lParam);
    for (HTREEITEM child = NextItem(hwnd_, item, TVGN_CHILD); child; child = NextItem(hwnd_, child, TVGN_NEXT)) {
        wchar_t text[kLabelUnits] = {};
        TVITEMW read{};
        read.mask = TVIF_TEXT | TVIF_HANDLE;
        read.hItem = child;
        read.pszText = text;
        read.cchTextMax = kLabelUnits;
        SendMessageW(hwnd_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
        platform::Path childPath;
        // A child path that would be too long stops the rebase, leaving that child and later
        // siblings with their old paths.
        if (!JoinTreePath(newPath, FromWide(text), kTreePathUnits, &childPath)) return false;
        if (!RebaseOnUiThread(child, childPath)) return false;
    }
    return true;
}

bool CDirTree::RebaseItemPaths(HTREEITEM item, const platform::Path& newPath) {
    bool ok = false;
    // The trailing backslash is stripped so the stored path keeps the items' form.
    RunOnUiThread([&] { ok = RebaseOnUiThread(item, StoredForm(newPath)); });
    return ok;
}

// ----------------------------------------------------- the watcher's steps --

HTREEITEM CDirTree::LookupItemQuietly(const platform::Path& path) {
    HTREEITEM found = nullptr;
    RunOnUiThread([&] {
        // Like FindItemByPath but without logging or selecting; null when there is no root or no
        // tree.
        if (root_) found = LookupItem(path, root_, false);
    });
    return found;
}

bool CDirTree::DeleteFolderItem(const platform::Path& path) {
    bool deleted = false;
    RunOnUiThread([&] {
        HTREEITEM item = root_ ? LookupItem(path, root_, false) : nullptr;
        // The root stands for the drive itself.
        if (!item || item == root_) return;
        // Deleting the selected item moves the selection, and this flag keeps OnTreeSelChanged
        // from switching the current folder because of it.
        keepCurrentFolder_ = true;
        deleted = SendMessageW(hwnd_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0;
        keepCurrentFolder_ = false;
        InvalidateRect(hwnd_, nullptr, TRUE);
        UpdateWindow(hwnd_);
    });
    return deleted;
}

CDirTree::RenameResult CDirTree::RenameFolderItem(const platform::Path& oldPath, const platform::Path& newPath) {
    RenameResult result = RenameResult::kNoItem;
    RunOnUiThread([&] {
        HTREEITEM item = root_ ? LookupItem(oldPath, root_, false) : nullptr;
        if (!item || item == root_) return;
        // Taken before the rebase, because the changed label needs the siblings resorted.
        HTREEITEM parent = NextItem(hwnd_, item, TVGN_PARENT);
        if (!RebaseOnUiThread(item, StoredForm(newPath))) {
            // kFailed tells the caller the item exists but its paths are only partly rebased;
            // kNoItem means no item matched or it was the root.
            result = RenameResult::kFailed;
            return;
        }
        result = RenameResult::kRenamed;
        // Insert-time sorting does not follow label changes, so the parent's children are resorted
        // here.
        SendMessageW(hwnd_, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(parent));
        platform::Path moved;
        // A current folder inside the renamed one moves with it, so "C:\A\Old\x" becomes
        // "C:\A\New\x".
        if (RebasePath(g_explorer.currentFolder, StoredForm(oldPath), StoredForm(newPath), &moved))
            g_explorer.currentFolder = moved;
    });
    return result;
}

// --------------------------------------------------------------- selection --

void CDirTree::OnTreeSelChanged(const NMTREEVIEWW* notification) {
    HTREEITEM item = notification->itemNew.hItem;
    const platform::Path path = ItemPath(item);
    // Deletions set keepCurrentFolder_, so selection moves they cause leave the current folder
    // alone.
    if (path.empty() || keepCurrentFolder_) return;
    platform::Path folder;
    // A cut path would name another folder.
    if (!CurrentFolderFor(path, &folder)) return;
    g_explorer.currentFolder = folder;
    // The file list is refreshed on a timer rather than at once, so a quick run of selection
    // changes does not refresh it each time.
    if (g_explorer.mainWindow) SetTimer(g_explorer.mainWindow, kTimerListRefresh, kListRefreshAfterSelectMs, nullptr);
    SendMessageW(hwnd_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

LRESULT CDirTree::OnNotify(NMHDR* header) {
    // Notifications from other controls are left to their own handlers.
    if (!header || header->hwndFrom != hwnd_) return 0;
    switch (header->code) {
    case TVN_SELCHANGEDW: OnTreeSelChanged(reinterpret_cast<const NMTREEVIEWW*>(header)); break;
    case TVN_BEGINLABELEDITW:
        // The root stands for the drive, whose name is not the program's to change.
        return reinterpret_cast<const NMTVDISPINFOW*>(header)->item.hItem == root_;
    case TVN_ENDLABELEDITW: {
        const TVITEMW& edited = reinterpret_cast<const NMTVDISPINFOW*>(header)->item;
        if (events_) events_->treeFolderRenamed(ItemPath(edited.hItem), edited.pszText);
        // The label follows the folder on disk once the watcher reports the rename.
        return FALSE;
    }
    case TVN_BEGINDRAGW:
        if (events_) events_->treeDragStarted(reinterpret_cast<const NMTREEVIEWW*>(header));
        break;
    default: break;
    }
    return 0;
}

// ---------------------------------------------------------------- dragging --

bool CDirTree::HoverDropTarget() {
    // Hit-tests the cursor's current position in tree coordinates, so this can be called from any
    // mouse message during a drag.
    TVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(hwnd_, &hit.pt);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!item) {
        hover_ = nullptr;
        return false;
    }
    // Nothing is redrawn while the cursor stays over the same item.
    if (item == hover_) return true;
    SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item));
    // Making the neighbours visible scrolls the tree when the cursor nears its top or bottom edge.
    if (HTREEITEM next = NextItem(hwnd_, item, TVGN_NEXTVISIBLE))
        SendMessageW(hwnd_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(next));
    SendMessageW(hwnd_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    if (HTREEITEM previous = NextItem(hwnd_, item, TVGN_PREVIOUSVISIBLE))
        SendMessageW(hwnd_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(previous));
    RECT area{};
    std::memcpy(&area, &item, sizeof item);  // the message takes the item in the rectangle
    if (SendMessageW(hwnd_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&area)) && area.top > 0) {
        // Widened above and below so that neighbouring rows, whose highlight has just been
        // cleared, are redrawn too.
        area.top -= 90;
        area.bottom += 90;
        InvalidateRect(hwnd_, &area, FALSE);
        UpdateWindow(hwnd_);
    }
    hover_ = item;
    dropTarget_ = item;
    return true;
}

void CDirTree::BeginTreeDrag() {
    dragging_ = true;
    if (dragCursor_) SetCursor(dragCursor_);
    // Capture goes to the main window, so mouse moves and the release reach it even outside the
    // tree.
    if (g_explorer.mainWindow) SetCapture(g_explorer.mainWindow);
}

void CDirTree::TakeDropHighlight() {
    // Takes the control's own drop-highlighted item as the target, which may differ from the one
    // HoverDropTarget last set.
    if (hwnd_) dropTarget_ = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd_, TVM_GETNEXTITEM, TVGN_DROPHILITE, 0));
}

void CDirTree::ForgetDropTarget() {
    // A null item clears the drop highlight.
    if (hwnd_) SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    hover_ = nullptr;
    dropTarget_ = nullptr;
}

void CDirTree::EndTreeDrag() {
    platform::Path folder;
    // The caret item becomes the current folder again; hovering only moved the drop highlight.
    if (CurrentFolderFor(SelectedPath(), &folder)) g_explorer.currentFolder = folder;
    SendMessageW(hwnd_, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    // Reselects, expands and scrolls to the current folder, unless the tree is busy.
    FindItemByPath(g_explorer.currentFolder, root_);
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
}
