/*
 * Builds and runs the report-style list view that shows a folder's files, in the right three
 * quarters of the parent. Each row's lParam is the address of a FileListItem owned by the records_
 * map. AdoptRecord hands records out, LVN_DELETEITEM gives them back through ReleaseRecord, and
 * ItemRecord accepts only addresses still in the map. The subclass and OnNotify pass the Delete
 * key, double clicks, drags and dropped files on to runCommand_ and events_. Once WM_NCDESTROY
 * arrives, OnListDestroyed resets all state, so Create can build the control again.
 */
#include "explorer/FileList.h"

#include <iterator>

#include <shellapi.h>

#include "explorer/FileListIcons.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "win/ControlSubclass.h"

CFileList g_fileList;

namespace {

constexpr int kTopOffset = 32;
constexpr int kHeightLoss = 56;
constexpr int kNormalIconSize = 32;
constexpr int kSmallIconSize = 16;
constexpr int kImageGrowth = 10;
constexpr int kHeaderUnits = 64;

// Indexed by column, in the same order as kListColumns.
constexpr UINT kColumnHeaderIds[kListColumnCount] = {IDS_COL_FILENAME, IDS_COL_ENCRYPTED, IDS_COL_SIZE,
                                                     IDS_COL_MODIFIED, IDS_COL_ATTRIBUTES};
constexpr WORD kDragCursorIds[4] = {IDC_CURSOR_DRAG_FILES, IDC_CURSOR_DRAG_FILES, IDC_CURSOR_DRAG_FOLDERS,
                                    IDC_CURSOR_DRAG_BOTH};

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

std::u16string HeaderText(int column) {
    wchar_t text[kHeaderUnits] = {};
    if (LoadStringW(Instance(), kColumnHeaderIds[column], text, kHeaderUnits) > 0)
        return reinterpret_cast<const char16_t*>(text);
    // When the resource string is missing or empty, the built-in header is used.
    return kListColumns[column].header;
}

// Returns the new image's index, or -1 when the icon cannot be loaded.
int AppendResourceIcon(HIMAGELIST images, WORD id) {
    // At the list's own size, from the icon file's image nearest to it.
    int width = kSmallIconSize;
    int height = kSmallIconSize;
    ImageList_GetIconSize(images, &width, &height);
    HICON icon = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, 0));
    if (!icon) return -1;
    const int index = ImageList_AddIcon(images, icon);
    DestroyIcon(icon);
    return index;
}

}  // namespace

bool CFileList::Create(HWND parent) {
    // A second Create while the control exists does nothing and returns false.
    if (window_) return false;
    for (int i = 0; i < 4; ++i) dragCursors[i] = LoadCursorW(Instance(), MAKEINTRESOURCEW(kDragCursorIds[i]));

    RECT client{};
    GetClientRect(parent, &client);
    // The left quarter is left free; the tree's Create uses that same quarter.
    const int left = client.right / 4;
    // Shared image lists: the small one is the system's, which must outlive the control.
    window_ = CreateWindowExW(
        WS_EX_ACCEPTFILES | WS_EX_TRANSPARENT, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SHAREIMAGELISTS, left,
        kTopOffset, client.right - left, client.bottom - kHeightLoss, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFileListId)), Instance(), nullptr);
    if (!window_) return false;
    // Without the subclass, the control would miss the key, drop and destroy handling, so it is
    // torn down at once.
    if (!SubclassControl(window_, this)) {
        DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }

    ListView_SetExtendedListViewStyleEx(window_, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
    if (!InsertColumns()) return false;
    const DWORD rowStyles = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
    ListView_SetExtendedListViewStyleEx(window_, rowStyles, rowStyles);
    AttachImageLists();
    return true;
}

bool CFileList::InsertColumns() {
    for (int column = 0; column < kListColumnCount; ++column) {
        std::u16string header = HeaderText(column);
        LVCOLUMNW info{};
        info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        info.fmt = kListColumns[column].rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
        info.cx = kListColumns[column].initialWidth;
        info.pszText = const_cast<wchar_t*>(platform::W(header));
        info.iSubItem = column;
        // ListView_InsertColumn returns the index it used; any other index than the one asked for
        // counts as failure.
        if (ListView_InsertColumn(window_, column, &info) != column) return false;
        // The column starts at its initial width.
        chosenWidths_[column] = info.cx;
    }
    return true;
}

void CFileList::AttachImageLists() {
    // Both lists are created and owned here. LVS_SHAREIMAGELISTS keeps the control from destroying
    // them, so the owning members release them.
    ownSmallImages_.reset(ImageList_Create(kSmallIconSize, kSmallIconSize, ILC_MASK | ILC_COLOR32, 1, kImageGrowth));
    normalImages_.reset(ImageList_Create(kNormalIconSize, kNormalIconSize, ILC_MASK | ILC_COLOR32, 1, kImageGrowth));
    ListView_SetImageList(window_, ownSmallImages_.get(), LVSIL_SMALL);
    ListView_SetImageList(window_, normalImages_.get(), LVSIL_NORMAL);
    smallImages_ = listicons::ListSmallImages();
    // The shared small list from listicons replaces the own one when it exists; the own one stays
    // alive either way.
    if (!smallImages_) {
        smallImages_ = ownSmallImages_.get();
    } else {
        ListView_SetImageList(window_, smallImages_, LVSIL_SMALL);
    }
    // The two resource icons are appended to whichever small list is in use, so their indices are
    // only valid for that list.
    programIcon = AppendResourceIcon(smallImages_, IDI_MAIN);
    plainFileIcon = AppendResourceIcon(smallImages_, IDI_PLAIN_FILE);
}

void CFileList::RescaleIcons() {
    HIMAGELIST images = listicons::ListSmallImages();
    // Nothing changes when no shared list exists or when it is the one already attached.
    if (!images || images == smallImages_) return;
    smallImages_ = images;
    ListView_SetImageList(window_, smallImages_, LVSIL_SMALL);
    programIcon = AppendResourceIcon(smallImages_, IDI_MAIN);
    plainFileIcon = AppendResourceIcon(smallImages_, IDI_PLAIN_FILE);
    // The cached positions belong to the other size's list.
    iconCache_.clear();
    RefreshList(false);
}

LRESULT CFileList::HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Asks dialog navigation to pass every key on, so Delete and the others reach this control.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        // After the command runs, the key still goes on to the control's own processing through
        // the break.
        if (wParam == VK_DELETE) runCommand_(command::kDelete);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kSelectAllCommand) {
            SelectAllItems();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: SetFocus(window); break;
    case WM_LBUTTONUP:
        if (dragging && events_) events_->listDragReleased();
        break;
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        if (events_) events_->filesDropped(window, drop);
        // The drop handle is released whether or not an events target took it.
        DragFinish(drop);
        return 0;
    }
    case WM_NCDESTROY: {
        // The control finishes its own teardown first; only then is the state reset.
        const LRESULT result = CallControlProc(window, message, wParam, lParam);
        OnListDestroyed();
        return result;
    }
    default: break;
    }
    return CallControlProc(window, message, wParam, lParam);
}

void CFileList::OnListDestroyed() {
    // Clearing window_ lets a later Create build the control anew. Clearing records_ frees every
    // row's FileListItem.
    window_ = nullptr;
    records_.clear();
    iconCache_.clear();
    insertPosition_ = 0;
    ownSmallImages_.reset();
    normalImages_.reset();
    smallImages_ = nullptr;
}

LRESULT CFileList::OnNotify(NMHDR* header) {
    // Only notifications from this list are handled; anything else answers 0.
    if (!header || !window_ || header->hwndFrom != window_) return 0;
    switch (header->code) {
    case LVN_DELETEITEM:
        // The deleted row's lParam is its record; dropping it from records_ frees the
        // FileListItem.
        ReleaseRecord(reinterpret_cast<const FileListItem*>(reinterpret_cast<NMLISTVIEW*>(header)->lParam));
        NotifyContentsChanged();
        break;
    case LVN_COLUMNCLICK: SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem); break;
    case LVN_ITEMCHANGED:
    case LVN_INSERTITEM:
    case LVN_DELETEALLITEMS: NotifyContentsChanged(); break;
    case NM_DBLCLK: runCommand_(command::kOpen); break;
    case LVN_BEGINDRAG:
        if (events_) events_->listDragStarted(reinterpret_cast<const NMLISTVIEW*>(header));
        break;
    default: break;
    }
    return 0;
}

FileListItem* CFileList::AdoptRecord(std::unique_ptr<FileListItem> record) {
    FileListItem* raw = record.get();
    // The map keys records by address, and that same address becomes the row's lParam.
    records_[raw] = std::move(record);
    return raw;
}

void CFileList::ReleaseRecord(const FileListItem* record) {
    // A row deleted while a fill pumps messages must not be found by its address later.
    if (filling_) {
        // erase returns the next iterator, so every fill entry that points at this record is
        // removed without skipping any.
        for (auto it = fillIndex_.begin(); it != fillIndex_.end();)
            it = it->second.record == record ? fillIndex_.erase(it) : std::next(it);
    }
    records_.erase(record);
}

int CFileList::ItemCount() const { return window_ ? ListView_GetItemCount(window_) : 0; }

FileListItem* CFileList::ItemRecord(int index) const {
    if (!window_ || index < 0) return nullptr;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!ListView_GetItem(window_, &item)) return nullptr;
    auto* record = reinterpret_cast<FileListItem*>(item.lParam);
    // A row whose lParam is not an owned record gives null rather than a dangling pointer.
    if (records_.count(record) == 0) {
        OutputDebugStringW(L"-Null pData?-\n");
        return nullptr;
    }
    return record;
}

void CFileList::SelectAllItems() {
    if (!window_) return;
    // Index -1 applies the state to all rows: the first call clears the selection and the second
    // selects every row.
    ListView_SetItemState(window_, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(window_, -1, LVIS_SELECTED, LVIS_SELECTED);
}

std::vector<std::u16string> CFileList::GetSelectedPaths() const {
    std::vector<std::u16string> paths;
    if (!window_) return paths;
    for (int index = ListView_GetNextItem(window_, -1, LVNI_SELECTED); index != -1;
         index = ListView_GetNextItem(window_, index, LVNI_SELECTED)) {
        // Selected rows whose record is unknown are left out of the result.
        if (const FileListItem* record = ItemRecord(index)) paths.push_back(record->entry.path);
    }
    return paths;
}
