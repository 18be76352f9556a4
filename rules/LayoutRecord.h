// What the explorer remembers of its layout between runs, kept per drive in a
// small text file beside the program: where the window stood, the width of
// the folder tree, the list's column widths and the order of the list. The
// file comes from the drive, so reading it accepts only a well-formed record
// and anything else means the defaults.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "rules/ListSort.h"
#include "rules/ListTexts.h"

constexpr char16_t kLayoutFileName[] = u"Vaultkeep.layout";
// The new record is written here first and then put in the file's place.
constexpr char16_t kLayoutTempFileName[] = u"Vaultkeep.layout.new";
// A longer file is no record of ours; reading stops there.
constexpr size_t kLayoutFileMaxBytes = 1024;

constexpr int32_t kBaseDpi = 96;

struct LayoutRecord {
    // Every length below is in pixels at this DPI.
    int32_t dpi = kBaseDpi;
    // The window's restored rectangle in screen pixels; absent until the
    // window has been closed once.
    bool hasWindow = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool maximized = false;
    int32_t treeWidth = 180;
    std::array<int32_t, kListColumnCount> columnWidths{};
    int32_t sortColumn = kColumnName;
    int32_t sortDirection = kSortUnclicked;
};

// The stated layout: no window rectangle, the tree 180 pixels wide, the
// columns at their initial widths, sorted by name, all at 96 DPI.
LayoutRecord DefaultLayout();

std::string FormatLayout(const LayoutRecord& record);
// False, with `record` set to the defaults, unless `text` is a whole record
// of this program with every value in its range.
bool ParseLayout(const std::string& text, LayoutRecord* record);

// `length` pixels at `fromDpi` as pixels at `toDpi`, rounded to the nearest.
int32_t ScaleLength(int32_t length, int32_t fromDpi, int32_t toDpi);
// The record's lengths (tree, columns, window size; not its position) at `dpi`.
LayoutRecord LayoutAtDpi(const LayoutRecord& record, int32_t dpi);
