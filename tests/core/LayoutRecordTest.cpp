/*
 * Checks the saved window-layout record: formatting and parsing must round-trip, and any damaged
 * or foreign text must be refused whole, leaving the defaults. It also checks that lengths rescale
 * between DPI values. Saving to the drive goes through a staging name, which must never be left
 * behind or written through a planted link. The last tests check how list column widths are fitted
 * to a client width from chosen and least widths. Records are compared through their formatted
 * text, so any field FormatLayout writes takes part in each comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Faults.h"
#include "platform/FileSystem.h"
#include "rules/LayoutRecord.h"
#include "tests/support/TempDir.h"
#include "plan/LayoutFile.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Moves every field away from its default, including a negative left edge, a zero-width last
// column and a DPI other than 96. A round trip or refusal that drops or keeps any field therefore
// shows up.
LayoutRecord Sample() {
    LayoutRecord record = DefaultLayout();
    record.dpi = 144;
    record.hasWindow = true;
    record.left = -20;
    record.top = 30;
    record.right = 1300;
    record.bottom = 990;
    record.maximized = true;
    record.treeWidth = 311;
    record.columnWidths = {400, 97, 120, 210, 0};
    record.sortColumn = kColumnSize;
    record.sortDirection = kSortDescending;
    return record;
}

// Comparing through FormatLayout rather than field by field makes the check cover exactly the
// fields the text format carries.
void ExpectSame(const LayoutRecord& a, const LayoutRecord& b) { EXPECT_EQ(FormatLayout(a), FormatLayout(b)); }

TEST(LayoutRecordTest, WhatIsWrittenReadsBackTheSame) {
    // Both the defaults and the sample must survive a format-then-parse trip; on failure the
    // message prints the text that would not parse.
    for (const LayoutRecord& record : {DefaultLayout(), Sample()}) {
        LayoutRecord read;
        ASSERT_TRUE(ParseLayout(FormatLayout(record), &read)) << FormatLayout(record);
        ExpectSame(read, record);
    }
}

TEST(LayoutRecordTest, DefaultsAreTheStatedLayout) {
    const LayoutRecord record = DefaultLayout();
    EXPECT_EQ(record.dpi, 96);
    EXPECT_FALSE(record.hasWindow);
    EXPECT_EQ(record.treeWidth, 180);
    EXPECT_EQ(record.columnWidths, (std::array<int32_t, kListColumnCount>{240, 65, 80, 140, 60}));
    EXPECT_EQ(record.sortColumn, kColumnName);
    EXPECT_EQ(record.sortDirection, kSortUnclicked);
}

// Everything read from the drive is hostile: anything but a whole record of
// ours is refused as a whole and leaves the defaults.
TEST(LayoutRecordTest, DamagedOrForeignTextGivesTheDefaults) {
    const std::string good = FormatLayout(Sample());
    // Each damaged case edits the formatted sample, so every `from` string must occur in it. The
    // cases thus also pin parts of the format, such as Size written as sort column 2 and the
    // window as four comma-separated edges.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 99999999999 is beyond the 2147483647 an int32_t holds. The zero-byte case splits its literal
    // after \0 so the following 1 is not read into the octal escape, and it passes length 9 so
    // std::string keeps the byte.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another program's file", "[Layout]\nwidth=3\n"},
        {"another version", replaced("layout 1", "layout 2")},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a key twice", good + "tree=10\n"},
        {"an unknown key", good + "colour=red\n"},
        {"a line without a value", good + "tree\n"},
        {"a letter in a number", replaced("tree=311", "tree=3l1")},
        {"a negative width", replaced("tree=311", "tree=-5")},
        {"a huge width", replaced("tree=311", "tree=99999999999")},
        {"a DPI of zero", replaced("dpi=144", "dpi=0")},
        {"too few columns", replaced("400,97,120,210,0", "400,97,120,210")},
        {"too many columns", replaced("400,97,120,210,0", "400,97,120,210,0,5")},
        {"an empty column", replaced("400,97,120,210,0", "400,,120,210,0")},
        {"a sort column past the last", replaced("sort=2,", "sort=5,")},
        {"an unknown direction", replaced("descending", "sideways")},
        {"a window inside out", replaced("-20,30,1300,990", "1300,990,-20,30")},
        {"a window of no size", replaced("-20,30,1300,990", "0,0,10,10")},
        {"a window with trailing words", replaced("maximized", "minimized")},
        {"a zero byte", replaced("tree=311", std::string("tree=31\0"
                                                         "1",
                                                         9))},
        {"overlong", good + std::string(kLayoutFileMaxBytes, '\n')},
    };
    // Seeding with the sample rather than the defaults is what gives the second check its force:
    // any field the parser set before refusing, or failed to reset, would differ from
    // DefaultLayout().
    for (const auto& c : cases) {
        LayoutRecord record = Sample();
        EXPECT_FALSE(ParseLayout(c.text, &record)) << c.what;
        ExpectSame(record, DefaultLayout());
    }
}

TEST(LayoutRecordTest, LengthsFollowTheDpiAndPositionsStay) {
    EXPECT_EQ(ScaleLength(65, 96, 144), 98);  // 97.5 rounds up
    EXPECT_EQ(ScaleLength(180, 96, 192), 360);
    EXPECT_EQ(ScaleLength(360, 192, 96), 180);
    // -3 * 144 / 96 is -4.5, which becomes -5, so halves round away from zero rather than always
    // up.
    EXPECT_EQ(ScaleLength(-3, 96, 144), -5);

    // Going from 144 to 96 DPI multiplies lengths by 2/3. The tree width 311 becomes 207.33 and
    // rounds to 207, the first column 400 becomes 267, and the zero column stays 0.
    const LayoutRecord scaled = LayoutAtDpi(Sample(), 96);
    EXPECT_EQ(scaled.dpi, 96);
    EXPECT_EQ(scaled.treeWidth, 207);
    EXPECT_EQ(scaled.columnWidths, (std::array<int32_t, kListColumnCount>{267, 65, 80, 140, 0}));
    // The window keeps its top-left corner and scales only its size. Width 1300 - (-20) = 1320
    // becomes 880, and height 990 - 30 = 960 becomes 640.
    EXPECT_EQ(scaled.left, -20);
    EXPECT_EQ(scaled.top, 30);
    EXPECT_EQ(scaled.right, -20 + 880);
    EXPECT_EQ(scaled.bottom, 30 + 640);
}

TEST(LayoutFileTest, MissingOrDamagedFileGivesTheDefaultsAndASavedOneReadsBack) {
    // A fresh directory holds no layout file, so loading gives the defaults.
    TempDir drive;
    ExpectSame(LoadLayout(drive.path()), DefaultLayout());

    // A file with an accepted first line but a letter where the tree width belongs is refused as a
    // whole.
    WriteAll(drive / kLayoutFileName, "Vaultkeep layout 1\ntree=abc\n");
    ExpectSame(LoadLayout(drive.path()), DefaultLayout());

    // After a successful save the record reads back, and the staging name must no longer exist.
    ASSERT_TRUE(SaveLayout(drive.path(), Sample()));
    ExpectSame(LoadLayout(drive.path()), Sample());
    EXPECT_FALSE(platform::FileExists(drive / kLayoutTempFileName)) << "the staging copy was left behind";
}

TEST(LayoutFileTest, AFailedSaveLeavesTheOldRecord) {
    TempDir drive;
    // A first good save puts the defaults on the drive, so each failed save below is checked
    // against a known old record.
    ASSERT_TRUE(SaveLayout(drive.path(), DefaultLayout()));
    // Write, Flush and the replacement are the save's three write operations.
    for (long failing = 1; failing <= 3; ++failing) {
        // Reset clears earlier fault state before one chosen write is made to fail. The second
        // Reset lets the load and the existence check run without injected faults.
        platform::faults::Reset();
        platform::faults::FailOnlyWrite(failing);
        EXPECT_FALSE(SaveLayout(drive.path(), Sample())) << "write " << failing;
        platform::faults::Reset();
        ExpectSame(LoadLayout(drive.path()), DefaultLayout());
        EXPECT_FALSE(platform::FileExists(drive / kLayoutTempFileName)) << "write " << failing;
    }
}

#ifndef _WIN32
// A link planted on the drive under either name must not make the program
// write through it into a file elsewhere.
TEST(LayoutFileTest, LinksPlantedAtItsNamesAreReplacedNotWrittenThrough) {
    TempDir drive;
    TempDir elsewhere;
    const platform::Path victim = elsewhere / u"victim.txt";
    // This is the file a followed link would overwrite; its text must still read "keep me" after
    // every save.
    WriteAll(victim, "keep me");
    for (const char16_t* name : {kLayoutFileName, kLayoutTempFileName}) {
        // The link path is the drive path with the name appended, each UTF-16 unit narrowed to one
        // byte, so the names are taken to be ASCII.
        const std::string link(drive.path().begin(), drive.path().end());
        const std::string target(victim.begin(), victim.end());
        std::string linkPath = link;
        for (const char16_t* c = name; *c; ++c) linkPath += static_cast<char>(*c);
        ASSERT_EQ(symlink(target.c_str(), linkPath.c_str()), 0);
        // The save must succeed with the link in place, and the saved record must then load back,
        // so the link was replaced rather than followed.
        ASSERT_TRUE(SaveLayout(drive.path(), Sample()));
        EXPECT_EQ(ReadAll(victim), "keep me")
            << "written through a link at the " << (name == kLayoutFileName ? "file's" : "staging") << " name";
        ExpectSame(LoadLayout(drive.path()), Sample());
        // Removing whatever now stands at the name clears it for the next round's link.
        unlink(linkPath.c_str());
    }
}
#endif

}  // namespace

namespace {

using Widths = std::array<int, kListColumnCount>;

// Collects each column's initialWidth from kListColumns, which serve as the chosen widths when
// none were picked.
Widths InitialWidths() {
    Widths widths{};
    for (int column = 0; column < kListColumnCount; ++column) widths[column] = kListColumns[column].initialWidth;
    return widths;
}

TEST(FittedColumnWidthsTest, WithNothingChosenTheyAreTheStatedWidths) {
    // With the initial widths chosen, all least widths zero and 50 as the last argument, the fit
    // must equal ListColumnWidths. At client 1000 with attributes, that gives the name column 1000
    // - 50 - 65 - 80 - 140 - 60 = 605, and the small clients exercise the clamp at zero.
    for (int client : {0, 100, 335, 395, 640, 1000}) {
        for (bool attributes : {false, true}) {
            EXPECT_EQ(FittedColumnWidths(client, attributes, InitialWidths(), Widths{}, 50),
                      ListColumnWidths(client, attributes))
                << "client " << client << (attributes ? " with" : " without") << " attributes";
        }
    }
}

TEST(FittedColumnWidthsTest, ChosenWidthsStayButNeverCutWhatTheColumnNeeds) {
    const Widths chosen{500, 30, 120, 90, 75};
    const Widths least{100, 90, 60, 180, 70};
    // Each other column takes the larger of its chosen and least width: 30 vs 90 gives 90, 90 vs
    // 180 gives 180, and 75 vs 70 gives 75. The name column gets what is left after those and the
    // last argument: 1000 - 75 - 90 - 120 - 180 - 75 = 460.
    EXPECT_EQ(FittedColumnWidths(1000, true, chosen, least, 75),
              (Widths{1000 - 75 - 90 - 120 - 180 - 75, 90, 120, 180, 75}));
    // Without attributes that column is 0, and the name column grows to 1000 - 75 - 90 - 120 - 180
    // = 535.
    EXPECT_EQ(FittedColumnWidths(1000, false, chosen, least, 75),
              (Widths{1000 - 75 - 90 - 120 - 180, 90, 120, 180, 0}));
    // At 200 the remainder is negative, so the name column falls back to its least width of 100
    // rather than 0.
    EXPECT_EQ(FittedColumnWidths(200, true, chosen, least, 75)[kColumnName], 100)
        << "the name column's own least width";
}

}  // namespace
