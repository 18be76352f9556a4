// The order of the file list: the comparison of two items under the current
// sort column and direction, and how header clicks and refreshes change them.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "explorer/ListTexts.h"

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

// A header click: the column becomes current and its direction turns to
// descending unless it already was, in which case it turns to ascending.
void SortByColumn(ListSortState* state, int column);

// Orders the items under the state's column and that column's direction.
void SortListEntries(std::vector<ListEntry>* entries, const ListSortState& state);
// The order after a fill: ascending in the current column whatever its
// remembered direction, which the state keeps.
void SortAfterFill(std::vector<ListEntry>* entries, const ListSortState& state);
