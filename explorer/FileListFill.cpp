/*
 * Builds and patches the file list's rows from the disk. FillList marks every record stale,
 * indexes the existing rows by upper-cased name in fillIndex_, then enumerates the folder; for
 * each entry AddListEntry either refreshes the matching row through SetListItemTexts, which clears
 * its mark, or inserts a new file or folder row owning a heap record. After the enumeration the
 * rows are sorted and those still marked are deleted. Outside a fill, rows are found with
 * FindListItem, and insertPosition_ keeps successive additions next to each other. Because
 * messages are pumped mid-fill, window_ and remembered row positions are checked again before use.
 */
#include "explorer/FileList.h"

#include "engine/Container.h"
#include "explorer/Dpi.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileListIcons.h"
#include "platform/Capacities.h"
#include "platform/Text.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"
#include "vault/VaultConfig.h"
#include "win/MessagePump.h"

namespace {

constexpr size_t kPatternUnits = capacity::kLongPathUnits;
constexpr size_t kFileTextUnits = capacity::kPathUnits;
constexpr size_t kFolderTextUnits = capacity::kEntryUnits;
// The counter reaches this value once, so messages are pumped a single time, before the 21st entry
// is added.
constexpr int kEntriesBeforePump = 20;
constexpr int kDateUnits = 80;
// What the name column leaves free of the client width besides the other
// columns, at 96 DPI: room for the vertical scroll bar.
constexpr int kNameColumnSlack = 50;

// For example, high 1 and low 5 give 0x100000005.
uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

FILETIME Split(uint64_t time) {
    FILETIME split{};
    split.dwLowDateTime = static_cast<DWORD>(time);
    split.dwHighDateTime = static_cast<DWORD>(time >> 32);
    return split;
}

// On a failed conversion the UTC time is returned unchanged, so the column still shows a time.
uint64_t ToLocal(uint64_t utc) {
    const FILETIME in = Split(utc);
    FILETIME out{};
    if (!FileTimeToLocalFileTime(&in, &out)) return utc;
    return Join(out.dwHighDateTime, out.dwLowDateTime);
}

// The user's short date and time.
DateTimeTexts LocaleDateTime(uint64_t localFileTime) {
    const FILETIME time = Split(localFileTime);
    SYSTEMTIME parts{};
    // A time that cannot be split into calendar parts falls back to FixedDateTimeTexts.
    if (!FileTimeToSystemTime(&time, &parts)) return FixedDateTimeTexts(localFileTime);
    wchar_t date[kDateUnits] = {};
    wchar_t clock[kDateUnits] = {};
    // The buffers start zeroed, so a failed format call yields an empty text rather than garbage.
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, date, kDateUnits);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock, kDateUnits);
    return {reinterpret_cast<const char16_t*>(date), reinterpret_cast<const char16_t*>(clock)};
}

// Adapts ProbeContainer to the probe shape that IdentifyListEntry takes, with the name capped at
// kProbeNameUnits.
bool ProbeForList(const platform::Path& path, std::u16string* storedName) {
    return ProbeContainer(path, storedName, kProbeNameUnits);
}

// Only backslashes split: "C:\\a\\b.txt" gives "b.txt", and a path with no backslash is returned
// whole.
std::u16string LastComponent(const platform::Path& path) {
    const size_t cut = path.find_last_of(u'\\');
    return cut == platform::Path::npos ? path : path.substr(cut + 1);
}

using platform::FindHandle;

// Suspends painting for its scope; the destructor turns it back on and invalidates the whole
// window, so every early return inside the fill restores drawing and the rows repaint once.
class RedrawOff {
public:
    explicit RedrawOff(HWND window) : window_(window) { SendMessageW(window_, WM_SETREDRAW, FALSE, 0); }
    ~RedrawOff() {
        SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window_, nullptr, TRUE);
    }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    HWND window_;
};

}  // namespace

EntryData EntryDataOf(const WIN32_FIND_DATAW& found) {
    EntryData data;
    data.attributes = found.dwFileAttributes;
    data.size = Join(found.nFileSizeHigh, found.nFileSizeLow);
    data.lastWrite = Join(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
    return data;
}

// On failure `data` is left untouched and the caller skips the entry.
bool ReadEntryData(const platform::Path& path, EntryData* data) {
    WIN32_FILE_ATTRIBUTE_DATA read{};
    if (!GetFileAttributesExW(platform::W(path), GetFileExInfoStandard, &read)) return false;
    data->attributes = read.dwFileAttributes;
    data->size = Join(read.nFileSizeHigh, read.nFileSizeLow);
    data->lastWrite = Join(read.ftLastWriteTime.dwHighDateTime, read.ftLastWriteTime.dwLowDateTime);
    return true;
}

void CFileList::RefreshList(bool disableMain) {
    if (!window_) return;
    RECT client{};
    GetClientRect(window_, &client);
    // Widths a person dragged stay; the name column takes what is left.
    TakeChosenWidths();
    // The attributes column is shown only when the option equals 1; the slack is scaled to the
    // list's DPI.
    const auto widths = FittedColumnWidths(client.right, g_config.showAttributes() == 1, chosenWidths_,
                                           LeastColumnWidths(), ScaleForDpi(kNameColumnSlack, dpi_));
    for (int column = 0; column < kListColumnCount; ++column) ListView_SetColumnWidth(window_, column, widths[column]);
    const HWND mainWindow = g_explorer.mainWindow;
    // Disabling the main window keeps input away while FillList pumps messages.
    if (disableMain && mainWindow) EnableWindow(mainWindow, FALSE);
    FillList(g_explorer.currentFolder);
    if (disableMain && mainWindow) EnableWindow(mainWindow, TRUE);
}

void CFileList::FillList(const std::u16string& folder) {
    if (!window_) return;
    WIN32_FIND_DATAW found{};
    {
        RedrawOff quiet(window_);
        // Marking must come before the enumeration: only entries met during it clear their mark
        // and escape SweepStale.
        MarkAllStale();
        fillIndex_.clear();
        // Rows already present are indexed by name so AddListEntry can match them without a linear
        // search.
        for (int index = 0; index < ItemCount(); ++index) RememberDuringFill(ItemRecord(index), index);
        filling_ = true;
        std::u16string pattern = folder;
        // A trailing backslash is stripped so "C:\\data\\" and "C:\\data" both give the pattern
        // "C:\\data\\*".
        if (!pattern.empty() && pattern.back() == u'\\') pattern.pop_back();
        pattern = platform::Truncated(pattern + u"\\*", kPatternUnits);
        FindHandle find(pattern, &found);
        // SweepStale is not reached on this path, so the marks are cleared here; otherwise a later
        // fill's sweep logic would see leftovers.
        if (!find.ok()) {
            filling_ = false;
            fillIndex_.clear();
            for (int index = 0; index < ItemCount(); ++index)
                if (FileListItem* record = ItemRecord(index)) record->stale = false;
            return;
        }
        insertPosition_ = 0;
        int seen = 0;
        do {
            // Keeps the window alive during long folders; a shortcut must not
            // start a command on the list while it is half filled.
            if (seen++ == kEntriesBeforePump) PumpWaitingMessages(nullptr);
            // If window_ became null during the pump, the fill ends without sorting or sweeping.
            if (!window_) {
                filling_ = false;
                fillIndex_.clear();
                return;
            }
            const EntryData data = EntryDataOf(found);
            AddListEntry(folder, reinterpret_cast<const char16_t*>(found.cFileName), &data);
        } while (find.Next(&found));
        // The index is dropped before sorting because sorting moves the rows it points at.
        filling_ = false;
        fillIndex_.clear();
        // The all-ascending sort below decides the order; the first one only
        // matters for ties when the current column runs descending.
        if (FillNeedsFirstSort(sort_)) SortItems(sort_);
        ListSortState ascending = sort_;
        ascending.directions.fill(kSortUnclicked);
        SortItems(ascending);
    }
    // Runs after the redraw guard is released, so deletions are painted normally.
    SweepStale();
}

void CFileList::MarkAllStale() {
    for (int index = 0; index < ItemCount(); ++index)
        if (FileListItem* record = ItemRecord(index)) record->stale = true;
}

void CFileList::SweepStale() {
    // Walks back to front so deleting a row never shifts the indexes still to visit; a row without
    // a record is deleted as well.
    for (int index = ItemCount() - 1; index >= 0; --index) {
        FileListItem* record = ItemRecord(index);
        if (record && !record->stale) continue;
        ListView_DeleteItem(window_, index);
        // The deletion notice normally releases it; a parent that does not forward it must not leak it.
        ReleaseRecord(record);
    }
}

void CFileList::AddListEntry(const std::u16string& folder, const std::u16string& name, const EntryData* data) {
    if (!window_ || IsHiddenListName(name)) return;
    platform::Path fullPath = folder;
    // A backslash is appended only when missing, so "C:\\a" and "C:\\a\\" both give "C:\\a\\name".
    if (fullPath.empty() || fullPath.back() != u'\\') fullPath += u'\\';
    fullPath += name;

    EntryData read;
    if (!data) {
        if (!ReadEntryData(fullPath, &read)) return;
        data = &read;
    }
    // During a fill the name index is used; otherwise FindListItem matches display names against
    // the current folder.
    const int existing = filling_ ? FindDuringFill(folder, name) : FindListItem(fullPath, false);
    if (existing != -1) {
        SetListItemTexts(fullPath, nullptr, existing, data);
        return;
    }
    if (data->attributes & FILE_ATTRIBUTE_DIRECTORY) {
        AddFolderItem(*data, fullPath);
        return;
    }
    auto record = std::make_unique<FileListItem>();
    record->entry.path = fullPath;
    record->entry.displayName = name;
    // Stored as UTC here; SetListItemTexts converts it to local time just after.
    record->entry.modified = data->lastWrite;
    FileListItem* item = AdoptRecord(std::move(record));
    // A fill sorts the list when it ends; appending meanwhile keeps the rows
    // it has already met where it remembered them.
    const int position = filling_ ? ItemCount() : std::min(insertPosition_, ItemCount());
    const int index =
        InsertItem(position, platform::Truncated(name, kFileTextUnits), FileIconFor(name, fullPath), item);
    // A failed insertion releases the record so no record lives without a row.
    if (index == -1) {
        ReleaseRecord(item);
        return;
    }
    SetListItemTexts(fullPath, item, index, data);
    // The next addition outside a fill lands right after this one: with insertPosition_ 5 and 3
    // rows, the clamp above inserts at 3 and sets it to 4.
    insertPosition_ = index + 1;
    if (filling_) RememberDuringFill(item, index);
}

int CFileList::FileIconFor(const std::u16string& name, const platform::Path& fullPath) {
    // The match is case sensitive and anywhere in the name, so "a.exe.txt" takes the program-icon
    // path; a name with no dot gets plainFileIcon.
    if (name.find(u".exe") != std::u16string::npos) return listicons::ProgramFileIconIndex(&iconCache_, fullPath, name);
    if (name.find(u'.') == std::u16string::npos) return plainFileIcon;
    return listicons::FileIconIndex(&iconCache_, name);
}

// Folder times are converted to local time here, and IdentifyListEntry runs without a probe, so
// folders are never probed as containers; it also sets the displayed name.
void CFileList::AddFolderItem(const EntryData& data, const platform::Path& fullPath) {
    auto record = std::make_unique<FileListItem>();
    record->entry.path = fullPath;
    record->entry.isFolder = true;
    record->entry.attributes = data.attributes;
    record->entry.modified = ToLocal(data.lastWrite);
    IdentifyListEntry(&record->entry, nullptr);
    FileListItem* item = AdoptRecord(std::move(record));
    const int index = InsertItem(ItemCount(), platform::Truncated(item->entry.displayName, kFolderTextUnits),
                                 listicons::FolderIconIndex(fullPath), item);
    if (index == -1) {
        ReleaseRecord(item);
        return;
    }
    // Only the size column is written here; the other columns are set when a later fill or change
    // calls SetListItemTexts.
    SetColumnText(item, index, kColumnSize, SizeText(true, 0));
    insertPosition_ = index + 1;
    if (filling_) RememberDuringFill(item, index);
}

void CFileList::RememberDuringFill(const FileListItem* record, int index) {
    // Keyed by the upper-cased last path component, so a second row of the same name replaces the
    // first in the index.
    if (record) fillIndex_[platform::UpperCase(LastComponent(record->entry.path))] = {record, index};
}

// The row that stands for the disk entry `name` of `folder`, container rows
// included, from the index.
int CFileList::FindDuringFill(const std::u16string& folder, const std::u16string& name) const {
    // A fill of a folder other than the one shown never matches: after trimming one trailing
    // slash, "C:\\a\\" equals "C:\\a", but any other difference returns -1.
    platform::Path shown = g_explorer.currentFolder;
    platform::Path filled = folder;
    for (platform::Path* path : {&shown, &filled})
        if (!path->empty() && (path->back() == u'\\' || path->back() == u'/')) path->pop_back();
    if (shown != filled) return -1;
    const auto found = fillIndex_.find(platform::UpperCase(name));
    if (found == fillIndex_.end()) return -1;
    const FillRow& row = found->second;
    // The remembered index is used only while it still holds the same record.
    if (ItemRecord(row.index) == row.record) return row.index;
    // Messages pumped during the fill may have moved rows.
    LVFINDINFOW find{};
    // Otherwise the row is searched for by the record pointer stored as its item data.
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(row.record);
    return ListView_FindItem(window_, -1, &find);
}

int CFileList::InsertItem(int index, const std::u16string& text, int image, FileListItem* record) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(platform::W(text));
    item.iImage = image;
    item.lParam = reinterpret_cast<LPARAM>(record);
    const int inserted = ListView_InsertItem(window_, &item);
    // Recording the name text lets SetColumnText skip rewriting it later.
    if (inserted != -1 && record) record->shown[kColumnName] = text;
    return inserted;
}

void CFileList::SetColumnText(FileListItem* record, int index, int column, const std::u16string& text) {
    // Unchanged texts are not sent to the control, so a refill touches only cells that differ.
    if (record && record->shown[column] == text) return;
    ListView_SetItemText(window_, index, column, const_cast<wchar_t*>(platform::W(text)));
    if (record) record->shown[column] = text;
}

void CFileList::SetListItemTexts(const platform::Path& path, FileListItem* item, int index, const EntryData* data) {
    if (!window_ || index == -1) return;
    EntryData read;
    if (!data) {
        if (!ReadEntryData(path, &read)) return;
        data = &read;
    }
    // With no record given, the one stored at `index` is used; a row without one is left as is.
    FileListItem* record = item ? item : ItemRecord(index);
    if (!record) return;
    ListEntry& entry = record->entry;
    entry.path = path;
    // Clearing the mark here is what keeps a refreshed row out of SweepStale.
    record->stale = false;
    entry.size = entry.isFolder ? 0 : data->size;
    // The probe may mark the entry encrypted, in which case the icon is reset by its display name.
    IdentifyListEntry(&entry, &ProbeForList);
    if (entry.isEncrypted) {
        LVITEMW image{};
        image.mask = LVIF_IMAGE;
        image.iItem = index;
        image.iImage = listicons::FileIconIndex(&iconCache_, entry.displayName);
        ListView_SetItem(window_, &image);
    }
    // Folders keep the time and attributes set when their row was made.
    if (!entry.isFolder) {
        entry.modified = ToLocal(data->lastWrite);
        entry.attributes = data->attributes;
    }
    const auto texts = ListColumnTexts(entry, &LocaleDateTime);
    // Folder rows get only the columns before Modified.
    const int columns = entry.isFolder ? kColumnModified : kListColumnCount;
    for (int column = 0; column < columns; ++column) SetColumnText(record, index, column, texts[column]);
}

int CFileList::FindListItem(const platform::Path& path, bool acceptEncrypted) const {
    const int count = ItemCount();
    // Only the display name and encrypted flag of each row are copied; rows without a record stay
    // default entries at their index.
    std::vector<ListEntry> entries(count);
    for (int index = 0; index < count; ++index)
        if (const FileListItem* record = ItemRecord(index)) {
            entries[index].displayName = record->entry.displayName;
            entries[index].isEncrypted = record->entry.isEncrypted;
        }
    return FindListEntry(entries, g_explorer.currentFolder, path, acceptEncrypted);
}

void CFileList::RenameListItem(const platform::Path& newPath, int index) {
    if (!window_ || index == -1) return;
    const platform::Path fullPath = platform::FullPath(newPath);
    std::u16string storedName;
    // A new path that probes as a container leaves the row unchanged; otherwise only the path and
    // name column are updated.
    if (ProbeForList(fullPath, &storedName)) return;
    FileListItem* record = ItemRecord(index);
    if (!record) return;
    record->entry.path = fullPath;
    record->entry.displayName = LastComponent(fullPath);
    SetColumnText(record, index, kColumnName, record->entry.displayName);
}
