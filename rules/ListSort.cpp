/*
 * Orders file-list items by a sort column and direction. For each item, a text key is built from a
 * folder or encrypted mark and the display name, then cut and upper-cased, so marked items lead
 * and names compare without regard to case; sizes and times compare as numbers. Ascending gives
 * the ascending order, and the public comparisons negate it for a descending column. SortByColumn
 * changes the state on header clicks, and SortListEntries and SortAfterFill apply it through a
 * stable sort.
 */
#include "rules/ListSort.h"

#include <algorithm>

#include "platform/FileSystem.h"

namespace {

// Every key begins with one of these marks, so the mark is compared before the name and all "AAA"
// items lead in ascending order.
const char16_t kFirstKey[] = u"AAA";
const char16_t kLastKey[] = u"ZZZ";

std::u16string FolderKey(const ListEntry& entry) { return entry.isFolder ? kFirstKey : kLastKey; }
std::u16string EncryptedKey(const ListEntry& entry) { return entry.isEncrypted ? kFirstKey : kLastKey; }

std::u16string SortKey(const ListEntry& entry, int column) {
    std::u16string key;
    switch (column) {
    // After the name comes the encrypted mark, so of two items with the same name and kind, the
    // container goes first.
    case kColumnName: key = FolderKey(entry) + entry.displayName + EncryptedKey(entry); break;
    case kColumnEncrypted: key = EncryptedKey(entry) + FolderKey(entry) + entry.displayName; break;
    // Size and Attributes use the folder mark and the name: Attributes orders by this key alone,
    // and Size uses it only to break ties.
    default: key = FolderKey(entry) + entry.displayName; break;
    }
    // The cut counts the marks too, so names that agree over the rest of the 127 units compare
    // equal and keep their earlier order under the stable sort.
    if (key.size() > kSortKeyUnits) key.resize(kSortKeyUnits);
    return platform::UpperCase(key);
}

int CompareKeys(const std::u16string& a, const std::u16string& b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Modified compares numbers only, so it has no key to build.
bool ColumnUsesKey(int column) {
    return column == kColumnName || column == kColumnEncrypted || column == kColumnAttributes || column == kColumnSize;
}

template <typename T>
int CompareNumbers(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

int Ascending(const ListEntry& a, const std::u16string& keyA, const ListEntry& b, const std::u16string& keyB,
              int column) {
    switch (column) {
    case kColumnName:
    case kColumnEncrypted:
    case kColumnAttributes: return CompareKeys(keyA, keyB);
    case kColumnSize: {
        const int bySize = CompareNumbers(a.size, b.size);
        return bySize != 0 ? bySize : CompareKeys(keyA, keyB);
    }
    // Equal times compare equal, with no tie-break by name.
    case kColumnModified: return CompareNumbers(a.modified, b.modified);
    // Any other column compares every pair as equal, which leaves a stable sort's order unchanged.
    default: return 0;
    }
}

}  // namespace

std::u16string ListSortKey(const ListEntry& entry, int column) {
    return ColumnUsesKey(column) ? SortKey(entry, column) : std::u16string();
}

int CompareListItems(const ListEntry& a, const ListEntry& b, int column, int32_t direction) {
    const int order = Ascending(a, ListSortKey(a, column), b, ListSortKey(b, column), column);
    // Only kSortDescending negates; unclicked and any other value sort ascending.
    return direction == kSortDescending ? -order : order;
}

namespace {
int32_t CurrentDirection(const ListSortState& state) {
    // A column outside the direction slots counts as unclicked, that is ascending.
    return state.column >= 0 && state.column < kSortDirectionSlots ? state.directions[state.column] : kSortUnclicked;
}
}  // namespace

int CompareListItems(const ListEntry& a, const ListEntry& b, const ListSortState& state) {
    return CompareListItems(a, b, state.column, CurrentDirection(state));
}

int CompareListItemsByKey(const ListEntry& a, const std::u16string& keyA, const ListEntry& b,
                          const std::u16string& keyB, const ListSortState& state) {
    // keyA and keyB must be ListSortKey of the two items for state.column, or the order can differ
    // from CompareListItems.
    const int order = Ascending(a, keyA, b, keyB, state.column);
    return CurrentDirection(state) == kSortDescending ? -order : order;
}

bool FillNeedsFirstSort(const ListSortState& state) { return CurrentDirection(state) == kSortDescending; }

// Out-of-range columns are ignored. Clicking one column three times goes from unclicked to
// descending, ascending and descending again, while other columns keep their remembered
// directions.
void SortByColumn(ListSortState* state, int column) {
    if (column < 0 || column >= kSortDirectionSlots) return;
    state->column = column;
    int32_t& direction = state->directions[column];
    direction = direction == kSortDescending ? kSortAscending : kSortDescending;
}

void SortListEntries(std::vector<ListEntry>* entries, const ListSortState& state) {
    std::stable_sort(entries->begin(), entries->end(),
                     [&state](const ListEntry& a, const ListEntry& b) { return CompareListItems(a, b, state) < 0; });
}

// The second pass is stable, so items it finds equal keep the order the first, direction-aware
// pass gave them. Clearing every direction in a copy makes that pass ascending without changing
// `state`.
void SortAfterFill(std::vector<ListEntry>* entries, const ListSortState& state) {
    SortListEntries(entries, state);
    ListSortState cleared = state;
    cleared.directions.fill(kSortUnclicked);
    SortListEntries(entries, cleared);
}
