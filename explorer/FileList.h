// The explorer's file list: a report-style list view of the current folder
// whose items carry heap records, rebuilt from the disk by a mark-and-sweep
// fill and patched item by item by the change watcher.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/CommandTable.h"
#include "explorer/PaneEvents.h"
#include "rules/ListSort.h"
#include "rules/ListTexts.h"

constexpr int kFileListId = 32771;
constexpr WORD kSelectAllCommand = 32791;

// The record behind one list item; the item's data points at it.
struct FileListItem {
    ListEntry entry;
    // Set on every item when a fill begins, cleared when the fill meets its entry.
    bool stale = false;
    // What the row's columns show: a refill sets only the texts that changed.
    std::array<std::u16string, kListColumnCount> shown;
};

// What a directory entry says about a file; times as stored (UTC).
struct EntryData {
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
};
EntryData EntryDataOf(const WIN32_FIND_DATAW& found);
bool ReadEntryData(const platform::Path& path, EntryData* data);

// Owns an image list the list view only borrows.
class OwnedImageList {
public:
    OwnedImageList() = default;
    ~OwnedImageList() { reset(); }
    OwnedImageList(const OwnedImageList&) = delete;
    OwnedImageList& operator=(const OwnedImageList&) = delete;
    void reset(HIMAGELIST list = nullptr) {
        if (list_ && list_ != list) ImageList_Destroy(list_);
        list_ = list;
    }
    HIMAGELIST get() const { return list_; }

private:
    HIMAGELIST list_ = nullptr;
};

class CFileList {
public:
    // Creates the list view as child kFileListId of `parent`, with its
    // columns and the system small-icon list. False if the control or a
    // column cannot be made.
    bool Create(HWND parent);
    HWND hwnd() const { return window_; }

    // Sets the column widths for the current options, then re-reads the
    // current folder; with `disableMain` the main window is disabled meanwhile.
    void RefreshList(bool disableMain);
    // Re-reads `folder` (ending in a backslash): entries met keep or get an
    // item, items whose entry is gone are removed. An unreadable folder
    // leaves the list as it was.
    void FillList(const std::u16string& folder);
    // Adds or updates the item of one entry of `folder`; with no entry data
    // it is read from the disk, and an entry that cannot be read is skipped.
    void AddListEntry(const std::u16string& folder, const std::u16string& name, const EntryData* data);
    // Recomputes the item's columns, reading the entry from the disk when no
    // data is given. `item` may be null: the record is then the one at `index`.
    void SetListItemTexts(const platform::Path& path, FileListItem* item, int index, const EntryData* data);
    // The item that stands for `path` in the current folder, or -1.
    // Containers are passed over unless `acceptEncrypted`.
    int FindListItem(const platform::Path& path, bool acceptEncrypted) const;
    void RenameListItem(const platform::Path& newPath, int index);
    // A header click: the first click sorts descending, the next ascending.
    void SortByColumn(int column);
    // Sorts again by the column and direction last chosen.
    void SortByCurrentColumn() {
        if (window_) SortItems(sort_);
    }
    // The column and its direction as remembered from an earlier run.
    void RestoreSort(int column, int32_t direction);

    // Column widths. The widths a person leaves are kept through refreshes;
    // none is made narrower than its header, and Last Modified than a date.
    // `dpi` is the DPI the widths are for; the least widths follow the font.
    void RestoreColumnWidths(const std::array<int32_t, kListColumnCount>& widths, UINT dpi);
    // The widths as they are now, the hidden Attributes column at the width
    // it comes back with.
    std::array<int32_t, kListColumnCount> ColumnWidths() const;
    // The least width of each column in the list's current font.
    std::array<int, kListColumnCount> LeastColumnWidths() const;
    // The window moved to a monitor of another DPI: widths scale with it.
    void RescaleColumns(UINT fromDpi, UINT toDpi);
    // Takes the icons drawn for the window's DPI and shows the rows again with them.
    void RescaleIcons();

    // "12 items, 3 selected (1.2 MB)".
    std::u16string SummaryText() const;
    void SelectAllItems();
    // The full paths of the selected items, in list order.
    std::vector<std::u16string> GetSelectedPaths() const;
    // Where the list's own commands (open on a double click, the Delete key)
    // go; the explorer's dispatcher unless a test listens instead.
    using CommandHandler = void (*)(int code);
    void SetCommandHandler(CommandHandler handler) { runCommand_ = handler; }
    // Where drags and dropped files go; nowhere until the owner is set.
    void SetEvents(PaneEvents* events) { events_ = events; }
    // Notifications of the list, forwarded by the main window. Every one
    // must arrive here, item deletions included: they release the records.
    LRESULT OnNotify(NMHDR* header);

    // The record of the item at `index`, or null.
    FileListItem* ItemRecord(int index) const;
    int ItemCount() const;
    const ListSortState& sortState() const { return sort_; }

    // Drag state.
    HCURSOR dragCursors[4] = {};
    RECT listRect{};
    int32_t hitItem = -1;
    int32_t dropItem = -1;
    bool dragging = false;
    int32_t programIcon = -1;
    int32_t plainFileIcon = -1;

    // The control's subclass hands it every message.
    LRESULT HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    bool InsertColumns();
    void AttachImageLists();
    void OnListDestroyed();

    FileListItem* AdoptRecord(std::unique_ptr<FileListItem> record);
    void ReleaseRecord(const FileListItem* record);
    int InsertItem(int index, const std::u16string& text, int image, FileListItem* record);
    void AddFolderItem(const EntryData& data, const platform::Path& fullPath);
    int FileIconFor(const std::u16string& name, const platform::Path& fullPath);
    void SetColumnText(FileListItem* record, int index, int column, const std::u16string& text);
    void MarkAllStale();
    void SweepStale();
    // During a fill, rows are found by their file name on the disk through
    // fillIndex_: looking each one up by copying and comparing every row made
    // a large folder cost n squared. Containers are found too, so a refill
    // keeps their rows (and their selection) instead of replacing them.
    int FindDuringFill(const std::u16string& folder, const std::u16string& name) const;
    void RememberDuringFill(const FileListItem* record, int index);
    void SortItems(const ListSortState& state);
    // The header's arrow on the column the rows are now ordered by.
    void ShowSortArrow(int column, int32_t direction);
    void TakeChosenWidths();
    void NotifyContentsChanged();

    HWND window_ = nullptr;
    CommandHandler runCommand_ = &RunCommand;
    PaneEvents* events_ = nullptr;
    ListSortState sort_;
    // The widths of the columns as last chosen (Attributes keeps its width
    // while hidden) and the DPI they are for.
    std::array<int, kListColumnCount> chosenWidths_{};
    UINT dpi_ = 96;
    OwnedImageList ownSmallImages_;
    OwnedImageList normalImages_;
    HIMAGELIST smallImages_ = nullptr;  // shared by the process, never destroyed here
    std::map<uint32_t, int32_t> iconCache_;
    int32_t insertPosition_ = 0;
    bool filling_ = false;
    struct FillRow {
        const FileListItem* record;
        int index;  // where the row was when remembered; checked before use
    };
    std::unordered_map<std::u16string, FillRow> fillIndex_;  // upper-cased file name on the disk
    // UI thread only, like the control: the watcher's changes come through the mailbox.
    std::map<const FileListItem*, std::unique_ptr<FileListItem>> records_;
};

extern CFileList g_fileList;
