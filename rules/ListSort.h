// The order of the file list: the comparison of two items under the current
// sort column and direction, and how header clicks and refreshes change them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/ListTexts.h"

// A column's direction: never clicked, descending (the first click), ascending.
enum SortDirection : int32_t {
    kSortUnclicked = 0,
    kSortDescending = 1,
    kSortAscending = 2,
};

constexpr int kSortDirectionSlots = 10;

struct ListSortState {
    int column = kColumnName;
    std::array<int32_t, kSortDirectionSlots> directions{};
};

// Sort keys are cut at this many units before they are compared.
constexpr size_t kSortKeyUnits = 127;

// Negative, zero or positive as `a` goes before, with or after `b` when the
// list is sorted by `column` in `direction`. Folders lead in ascending order
// of Filename, Size and Attributes; containers lead in ascending Encrypted;
// names compare regardless of case; sizes and times compare as numbers.
int CompareListItems(const ListEntry& a, const ListEntry& b, int column, int32_t direction);
int CompareListItems(const ListEntry& a, const ListEntry& b, const ListSortState& state);

// A sort compares each item about log2(n) times: a large folder builds each
// item's key once per sort with ListSortKey and compares with the keys.
// The key is empty for columns that compare numbers only.
std::u16string ListSortKey(const ListEntry& entry, int column);
int CompareListItemsByKey(const ListEntry& a, const std::u16string& keyA, const ListEntry& b,
                          const std::u16string& keyB, const ListSortState& state);
// Whether the second, all-ascending sort after a fill can give another order
// than the first (only when the current column is descending).
bool FillNeedsFirstSort(const ListSortState& state);

// A header click: the column becomes current and its direction turns to
// descending unless it already was, in which case it turns to ascending.
void SortByColumn(ListSortState* state, int column);

// Orders the items under the state's column and that column's direction.
void SortListEntries(std::vector<ListEntry>* entries, const ListSortState& state);
// The order after a fill: ascending in the current column whatever its
// remembered direction, which the state keeps.
void SortAfterFill(std::vector<ListEntry>* entries, const ListSortState& state);
