// The file list's columns: the widths a person leaves, kept through refreshes
// and between runs, never narrower than a header or a date needs at the
// list's DPI; the header's sort arrow; and the summary of its rows.
#include <algorithm>

#include "explorer/Dpi.h"
#include "explorer/FileList.h"
#include "explorer/MainWindow.h"
#include "rules/LayoutRecord.h"
#include "rules/SelectionText.h"

namespace {

// Room around a text in a header or a cell: the controls' margins on both
// sides, and a little to spare.
constexpr int kCellPadding = 14;
constexpr int kHeaderPadding = 16;
// The widest date and time of the year in the user's format: two-digit day,
// month and hour, the afternoon where the clock has one.
constexpr SYSTEMTIME kWidestDate = {2026, 12, 0, 28, 23, 58, 58, 0};
// A size up to 4 TiB, in the list's own format.
constexpr char16_t kWidestSize[] = u"4294967295  KB";
constexpr char16_t kWidestAttributes[] = u"ARHS";
constexpr int kDateUnits = 80;

std::u16string WidestDateText() {
    wchar_t date[kDateUnits] = {};
    wchar_t clock[kDateUnits] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kWidestDate, nullptr, date, kDateUnits);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kWidestDate, nullptr, clock, kDateUnits);
    return ModifiedText({reinterpret_cast<const char16_t*>(date), reinterpret_cast<const char16_t*>(clock)});
}

std::u16string HeaderTextOf(HWND list, int column) {
    wchar_t text[64] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 64;
    if (!ListView_GetColumn(list, column, &info)) return kListColumns[column].header;
    return reinterpret_cast<const char16_t*>(text);
}

}  // namespace

std::array<int, kListColumnCount> CFileList::LeastColumnWidths() const {
    std::array<int, kListColumnCount> least{};
    if (!window_) return least;
    HWND header = ListView_GetHeader(window_);
    const int headerPadding = ScaleForDpi(kHeaderPadding, dpi_);
    const int cellPadding = ScaleForDpi(kCellPadding, dpi_);
    for (int column = 0; column < kListColumnCount; ++column)
        least[column] = TextWidth(header ? header : window_, nullptr, HeaderTextOf(window_, column)) + headerPadding;
    const auto cell = [&](const std::u16string& text) { return TextWidth(window_, nullptr, text) + cellPadding; };
    least[kColumnEncrypted] = std::max(least[kColumnEncrypted], cell(EncryptedText(true)));
    least[kColumnSize] = std::max(least[kColumnSize], cell(kWidestSize));
    least[kColumnModified] = std::max(least[kColumnModified], cell(WidestDateText()));
    least[kColumnAttributes] = std::max(least[kColumnAttributes], cell(kWidestAttributes));
    return least;
}

void CFileList::TakeChosenWidths() {
    for (int column = 1; column < kListColumnCount; ++column) {
        const int width = ListView_GetColumnWidth(window_, column);
        // The hidden Attributes column comes back at the width it had.
        if (column == kColumnAttributes && width == 0) continue;
        chosenWidths_[column] = width;
    }
    chosenWidths_[kColumnName] = ListView_GetColumnWidth(window_, kColumnName);
}

void CFileList::RestoreColumnWidths(const std::array<int32_t, kListColumnCount>& widths, UINT dpi) {
    if (!window_) return;
    dpi_ = dpi;
    const auto least = LeastColumnWidths();
    for (int column = 0; column < kListColumnCount; ++column) {
        chosenWidths_[column] = std::max<int>(widths[column], least[column]);
        ListView_SetColumnWidth(window_, column, chosenWidths_[column]);
    }
}

std::array<int32_t, kListColumnCount> CFileList::ColumnWidths() const {
    std::array<int32_t, kListColumnCount> widths{};
    for (int column = 0; column < kListColumnCount; ++column)
        widths[column] = window_ ? ListView_GetColumnWidth(window_, column) : 0;
    if (widths[kColumnAttributes] == 0) widths[kColumnAttributes] = chosenWidths_[kColumnAttributes];
    return widths;
}

void CFileList::RescaleColumns(UINT fromDpi, UINT toDpi) {
    if (!window_) return;
    std::array<int32_t, kListColumnCount> widths = ColumnWidths();
    for (int32_t& width : widths)
        width = ScaleLength(width, static_cast<int32_t>(fromDpi), static_cast<int32_t>(toDpi));
    const bool hidden = ListView_GetColumnWidth(window_, kColumnAttributes) == 0;
    RestoreColumnWidths(widths, toDpi);
    if (hidden) ListView_SetColumnWidth(window_, kColumnAttributes, 0);
}

void CFileList::RestoreSort(int column, int32_t direction) {
    if (column < 0 || column >= kListColumnCount) return;
    sort_.column = column;
    sort_.directions[column] = direction;
}

void CFileList::ShowSortArrow(int column, int32_t direction) {
    HWND header = window_ ? ListView_GetHeader(window_) : nullptr;
    if (!header) return;
    for (int index = 0; index < kListColumnCount; ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(header, index, &item)) continue;
        const int before = item.fmt;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (index == column) item.fmt |= direction == kSortDescending ? HDF_SORTDOWN : HDF_SORTUP;
        if (item.fmt != before) Header_SetItem(header, index, &item);
    }
}

std::u16string CFileList::SummaryText() const {
    size_t selected = 0;
    size_t files = 0;
    uint64_t bytes = 0;
    if (window_) {
        for (int index = ListView_GetNextItem(window_, -1, LVNI_SELECTED); index != -1;
             index = ListView_GetNextItem(window_, index, LVNI_SELECTED)) {
            ++selected;
            const FileListItem* record = ItemRecord(index);
            if (!record || record->entry.isFolder) continue;
            ++files;
            bytes += record->entry.size;
        }
    }
    return ListSummaryText(static_cast<size_t>(ItemCount()), selected, files, bytes);
}

void CFileList::NotifyContentsChanged() { ScheduleListSummary(); }
