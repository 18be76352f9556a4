#include "explorer/FileList.h"

namespace {

int CALLBACK CompareRecords(LPARAM first, LPARAM second, LPARAM state) {
    const auto* a = reinterpret_cast<const FileListItem*>(first);
    const auto* b = reinterpret_cast<const FileListItem*>(second);
    // An item that lost its record sorts last rather than being dereferenced.
    if (!a || !b) return (a == nullptr) - (b == nullptr);
    return CompareListItems(a->entry, b->entry, *reinterpret_cast<const ListSortState*>(state));
}

}  // namespace

void CFileList::SortItems(const ListSortState& state) {
    ListView_SortItems(window_, &CompareRecords, reinterpret_cast<LPARAM>(&state));
}

void CFileList::SortByColumn(int column) {
    if (!window_ || column < 0 || column >= kListColumnCount) return;
    ::SortByColumn(&sort_, column);
    SortItems(sort_);
}
