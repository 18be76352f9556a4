/*
 * Checks how list entries are ordered per column and direction, and how header clicks move each
 * column's stored direction. SortListEntries orders by the state's column and that column's slot
 * in directions, while CompareListItems compares a single pair. SortByColumn records a click in a
 * ListSortState, and SortAfterFill re-sorts after a refresh without changing that state. The
 * sample folder mixes two folders, two files differing only in case and encryption, and sizes that
 * would order differently as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "rules/ListSort.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Only the name, size, modified time and encrypted flag are set; every other field keeps its
// ListEntry default.
ListEntry File(const char16_t* name, uint64_t size, uint64_t modified, bool encrypted = false) {
    ListEntry entry;
    entry.displayName = name;
    entry.size = size;
    entry.modified = modified;
    entry.isEncrypted = encrypted;
    return entry;
}

// A folder is a zero-size entry with isFolder set, so in size order it ties with zero.txt and
// falls to the name.
ListEntry Folder(const char16_t* name, uint64_t modified) {
    ListEntry entry = File(name, 0, modified);
    entry.isFolder = true;
    return entry;
}

// Names in list order, encrypted ones marked with a star.
std::string Order(const std::vector<ListEntry>& entries) {
    std::string out;
    for (const ListEntry& entry : entries) {
        if (!out.empty()) out += ' ';
        out += Printable(entry.displayName) + (entry.isEncrypted ? "*" : "");
    }
    return out;
}

// 150000000 and 99000000 order the other way as text, and Report.doc and report.doc differ only in
// case and encryption.
std::vector<ListEntry> SampleFolder() {
    return {
        File(u"big.bin", 150000000, 40),  File(u"Report.doc", 2048, 10, true), Folder(u"photos", 50),
        File(u"alpha.txt", 99000000, 30), File(u"report.doc", 2048, 20),       Folder(u"Archive", 5),
        File(u"zero.txt", 0, 60),
    };
}

TEST(CompareListItemsTest, OrderPerColumnAndDirection) {
    struct Case {
        int column;
        int32_t direction;
        const char* order;
    };
    const Case cases[] = {
        {kColumnName, kSortUnclicked, "Archive photos alpha.txt big.bin Report.doc* report.doc zero.txt"},
        {kColumnName, kSortAscending, "Archive photos alpha.txt big.bin Report.doc* report.doc zero.txt"},
        {kColumnName, kSortDescending, "zero.txt report.doc Report.doc* big.bin alpha.txt photos Archive"},
        {kColumnEncrypted, kSortAscending, "Report.doc* Archive photos alpha.txt big.bin report.doc zero.txt"},
        {kColumnEncrypted, kSortDescending, "zero.txt report.doc big.bin alpha.txt photos Archive Report.doc*"},
        {kColumnSize, kSortAscending, "Archive photos zero.txt Report.doc* report.doc alpha.txt big.bin"},
        {kColumnSize, kSortDescending, "big.bin alpha.txt Report.doc* report.doc zero.txt photos Archive"},
        {kColumnModified, kSortAscending, "Archive Report.doc* report.doc alpha.txt big.bin photos zero.txt"},
        {kColumnModified, kSortDescending, "zero.txt photos big.bin alpha.txt report.doc Report.doc* Archive"},
        {kColumnAttributes, kSortAscending, "Archive photos alpha.txt big.bin Report.doc* report.doc zero.txt"},
    };
    // Only the chosen column's slot is set. Unclicked sorts like ascending, and name order puts
    // both folders ahead of every file ("photos" before "alpha.txt"). Modified order places
    // "photos", at time 50, between files. Descending reverses the name, encrypted and modified
    // orders end to end, but in size order the equal-size pair Report.doc* and report.doc keeps
    // its relative order.
    for (const Case& c : cases) {
        ListSortState state;
        state.column = c.column;
        state.directions[c.column] = c.direction;
        std::vector<ListEntry> entries = SampleFolder();
        SortListEntries(&entries, state);
        EXPECT_EQ(Order(entries), c.order) << "column " << c.column << " direction " << c.direction;
    }
}

TEST(CompareListItemsTest, SizesCompareAsNumbersAndEqualOnesByName) {
    const ListEntry large = File(u"a.bin", 150000000, 0);
    const ListEntry smaller = File(u"b.bin", 99000000, 0);
    // 150000000 is larger than 99000000 even though "1" sorts before "9" as text, so sizes compare
    // as numbers, and descending flips the sign.
    EXPECT_GT(CompareListItems(large, smaller, kColumnSize, kSortAscending), 0);
    EXPECT_LT(CompareListItems(large, smaller, kColumnSize, kSortDescending), 0);

    const ListEntry sameSizeB = File(u"B.bin", 99000000, 0);
    const ListEntry sameSizeA = File(u"a.bin", 99000000, 0);
    // Equal sizes fall back to the name without regard to case: "B.bin" sorts after "a.bin"
    // although code unit B is smaller than a, and "a.bin" ties with "A.BIN" even though their
    // modified times differ.
    EXPECT_GT(CompareListItems(sameSizeB, sameSizeA, kColumnSize, kSortAscending), 0);
    EXPECT_EQ(CompareListItems(sameSizeA, File(u"A.BIN", 99000000, 7), kColumnSize, kSortAscending), 0);
}

TEST(CompareListItemsTest, EqualTimesAndUnknownColumnsCompareEqual) {
    // Equal modified times tie even when names and sizes differ. A column number outside the known
    // ones, here 7, makes every pair equal.
    EXPECT_EQ(CompareListItems(File(u"a", 1, 9), File(u"b", 2, 9), kColumnModified, kSortDescending), 0);
    EXPECT_EQ(CompareListItems(File(u"a", 1, 1), File(u"b", 2, 2), 7, kSortAscending), 0);
}

TEST(CompareListItemsTest, KeysAreCutBeforeComparing) {
    // "ZZZ" and 124 shared units fill the 127-unit key; what follows is not compared.
    const std::u16string shared(124, u'n');
    const ListEntry a = File((shared + u"a").c_str(), 1, 0);
    const ListEntry b = File((shared + u"b").c_str(), 1, 0);
    EXPECT_EQ(CompareListItems(a, b, kColumnAttributes, kSortAscending), 0);
    // Dropping one shared unit moves the differing unit to the 127th place, the last one kept in
    // the key, so c and d compare unequal while a and b do not.
    const ListEntry c = File((shared.substr(1) + u"a").c_str(), 1, 0);
    const ListEntry d = File((shared.substr(1) + u"b").c_str(), 1, 0);
    EXPECT_LT(CompareListItems(c, d, kColumnAttributes, kSortAscending), 0);
}

TEST(SortByColumnTest, FirstClickDescendsAndARefreshShowsAscendingWhileRemembering) {
    ListSortState state;
    std::vector<ListEntry> entries = SampleFolder();
    const std::string ascending = "Archive photos zero.txt Report.doc* report.doc alpha.txt big.bin";
    const std::string descending = "big.bin alpha.txt Report.doc* report.doc zero.txt photos Archive";

    // A first click on a column makes it the sort column and stores descending for it.
    SortByColumn(&state, kColumnSize);
    SortListEntries(&entries, state);
    EXPECT_EQ(state.column, kColumnSize);
    EXPECT_EQ(Order(entries), descending) << "first click: largest first";

    // SortAfterFill shows ascending even though Size stores descending, and it leaves that stored
    // direction alone.
    SortAfterFill(&entries, state);
    EXPECT_EQ(Order(entries), ascending) << "a refresh shows ascending";
    EXPECT_EQ(state.directions[kColumnSize], kSortDescending) << "while Size still remembers descending";

    // A click flips the stored direction, so after a refresh the next click stores ascending,
    // which matches what is already shown.
    SortByColumn(&state, kColumnSize);
    SortListEntries(&entries, state);
    EXPECT_EQ(Order(entries), ascending) << "the next click turns to ascending: no visible change";

    SortByColumn(&state, kColumnSize);
    SortListEntries(&entries, state);
    EXPECT_EQ(Order(entries), descending) << "only the click after it sorts largest first";
}

TEST(SortByColumnTest, EachColumnKeepsItsOwnDirection) {
    ListSortState state;
    // Directions are kept per column in state.directions, so a click on Name starts that column's
    // own cycle at descending while Size keeps its own.
    SortByColumn(&state, kColumnSize);
    SortByColumn(&state, kColumnName);
    EXPECT_EQ(state.column, kColumnName);
    EXPECT_EQ(state.directions[kColumnName], kSortDescending);
    // A second click on Size flips its stored descending to ascending; Name's slot is untouched.
    SortByColumn(&state, kColumnSize);
    EXPECT_EQ(state.directions[kColumnSize], kSortAscending);
    EXPECT_EQ(state.directions[kColumnName], kSortDescending);

    // A column number equal to kSortDirectionSlots is outside the direction table and changes
    // nothing.
    SortByColumn(&state, kSortDirectionSlots);
    EXPECT_EQ(state.column, kColumnSize) << "a column outside the table is ignored";
}

}  // namespace
