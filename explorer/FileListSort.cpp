/*
 * Sorts the list view's rows in place. A key is built once per record before the sort starts, and
 * the list view's comparison callback then looks keys up by record pointer.
 */
#include "explorer/FileList.h"

#include <unordered_map>

namespace {

struct SortContext {
    const ListSortState* state;
    std::unordered_map<const FileListItem*, std::u16string> keys;
};

int CALLBACK CompareRecords(LPARAM first, LPARAM second, LPARAM context) {
    const auto* a = reinterpret_cast<const FileListItem*>(first);
    const auto* b = reinterpret_cast<const FileListItem*>(second);
    // An item that lost its record sorts last rather than being dereferenced.
    if (!a || !b) return (a == nullptr) - (b == nullptr);
    const auto& sort = *reinterpret_cast<const SortContext*>(context);
    const auto keyA = sort.keys.find(a);
    const auto keyB = sort.keys.find(b);
    // A record with no key, one not in the list when the keys were built, is compared on its entry
    // directly.
    if (keyA == sort.keys.end() || keyB == sort.keys.end()) return CompareListItems(a->entry, b->entry, *sort.state);
    return CompareListItemsByKey(a->entry, keyA->second, b->entry, keyB->second, *sort.state);
}

}  // namespace

void CFileList::SortItems(const ListSortState& state) {
    // Building each key once keeps the comparison, which runs many times per item, from rebuilding
    // strings.
    SortContext context{&state, {}};
    const int count = ItemCount();
    context.keys.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
        if (const FileListItem* record = ItemRecord(index))
            context.keys.emplace(record, ListSortKey(record->entry, state.column));
    ListView_SortItems(window_, &CompareRecords, reinterpret_cast<LPARAM>(&context));
    // Directions are stored for only kSortDirectionSlots columns; a column outside them is shown
    // as never clicked.
    ShowSortArrow(state.column, state.column >= 0 && state.column < kSortDirectionSlots ? state.directions[state.column]
                                                                                        : kSortUnclicked);
}

void CFileList::SortByColumn(int column) {
    // An out-of-range column leaves the sort state and the order untouched.
    if (!window_ || column < 0 || column >= kListColumnCount) return;
    ::SortByColumn(&sort_, column);
    SortItems(sort_);
}
