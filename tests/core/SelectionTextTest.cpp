/*
 * Checks the byte-size text and the list summary line shown for a selection.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/SelectionText.h"

namespace {

// Keeps only the low byte of each unit, which is enough for the ASCII texts expected.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// For 2^64 - 1 bytes, TB is the largest unit: 2^64 / 2^40 gives 16777216.0 TB.
TEST(SelectionTextTest, SizesInBytesThenOneDecimalOfTheUnit) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},      {1, "1 byte"},          {1023, "1023 bytes"},   {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {1048575, "1.0 MB"},  // 1023.999 KB rounds up into the next unit
        {1258291, "1.2 MB"}, {5ull << 30, "5.0 GB"}, {3ull << 40, "3.0 TB"}, {~0ull, "16777216.0 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(Narrow(ByteSizeText(c.bytes)), c.text) << c.bytes;
}

// The selection appears only when something is selected, and the size in parentheses only when at
// least one file is selected.
TEST(SelectionTextTest, ItemsThenTheSelectionAndWhatItsFilesWeigh) {
    const struct {
        size_t items, selected, files;
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, 0, 0, 0, "0 items"},
        {1, 0, 0, 0, "1 item"},
        {12, 3, 3, 1258291, "12 items, 3 selected (1.2 MB)"},
        {12, 1, 1, 0, "12 items, 1 selected (0 bytes)"},
        {12, 2, 0, 0, "12 items, 2 selected"},  // folders alone have no size here
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(ListSummaryText(c.items, c.selected, c.files, c.bytes)), c.text) << c.text;
}

}  // namespace
