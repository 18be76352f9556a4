/*
 * Checks the texts and lookups behind the file list: which names are kept out of it; the size,
 * attribute, date and encrypted texts; and the column headers and widths. It also checks how an
 * entry's shown name comes from its path or from probing a container, how a path is matched back
 * to a list row, and the icon cache key. IdentifyListEntry takes the probe as a callback, so most
 * tests pass a stub. ListProbeTest instead writes real headers with BuildContainerHeader and
 * probes them through ProbeContainer, in a vault the fixture sets up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Container.h"
#include "platform/Text.h"
#include "rules/LayoutRecord.h"
#include "rules/ListTexts.h"
#include "tests/core/VaultFixture.h"

namespace {

using platform::Path;

TEST(ListHiddenNameTest, HidesTheProgramsOwnFilesDotNamesAndStagingFiles) {
    struct Case {
        const char16_t* name;
        bool hidden;
    };
    // Names are matched with exact case: the program's own file names, the layout and staging
    // names, autorun.inf and Autorun.inf are hidden, but all-capital spellings are not. A leading
    // dot hides a name, including . and .., while a dot inside a name does not. Staging names need
    // ~vk, exactly eight lower-case hex digits and .tmp.
    const Case cases[] = {
        {u"Vaultkeep.exe", true},
        {u"Vaultkeep.dat", true},
        {kLayoutFileName, true},
        {kLayoutTempFileName, true},
        {u"Old Vaultkeep backup.zip", true},
        {u"autorun.inf", true},
        {u"Autorun.inf", true},
        {u".hidden", true},
        {u".", true},
        {u"..", true},
        {u"~vk0123abcd.tmp", true},
        {u"~vk0123abCD.tmp", false},  // the program writes lower-case digits only
        {u"vaultkeep.txt", false},
        {u"VAULTKEEP.DAT", false},
        {u"AUTORUN.INF", false},
        {u"~vk0123abcg.tmp", false},
        {u"~vk0123abc.tmp", false},
        {u"~vk0123abcde.tmp", false},
        {u"~VK0123ABCD.tmp", false},
        {u"report.doc", false},
        {u"a.hidden", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHiddenListName(c.name), c.hidden) << Printable(c.name);
    }
}

TEST(ListSizeTextTest, WholeKilobytesWithZeroShownAsOne) {
    struct Case {
        uint64_t size;
        const char* text;
    };
    // Sizes are shown in whole kilobytes rounded down, so 2047 gives 1, and anything under 1024
    // bytes, 0 included, shows as 1. Two spaces precede KB. 3 << 40 bytes gives 3221225472, more
    // than a signed 32-bit count holds.
    const Case cases[] = {
        {0, "1  KB"},
        {1023, "1  KB"},
        {1024, "1  KB"},
        {2047, "1  KB"},
        {2048, "2  KB"},
        {5ull << 30, "5242880  KB"},
        {3ull << 40, "3221225472  KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(SizeText(false, c.size)), c.text) << c.size;
    }
    // A folder shows "Folder" whatever its size.
    EXPECT_EQ(Printable(SizeText(true, 0)), "Folder");
    EXPECT_EQ(Printable(SizeText(true, 4096)), "Folder");
}

TEST(ListAttributesTextTest, FourFixedPlaces) {
    using namespace platform;
    struct Case {
        uint32_t attributes;
        const char* text;
    };
    // The places run A, R, H, S, each blank when its bit is clear. The directory bit has no place,
    // as the last case shows.
    const Case cases[] = {
        {0, "    "},
        {kAttrNormal, "    "},
        {kAttrArchive, "A   "},
        {kAttrReadOnly, " R  "},
        {kAttrHidden, "  H "},
        {kAttrSystem, "   S"},
        {kAttrArchive | kAttrSystem, "A  S"},
        {kAttrArchive | kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory, "ARHS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(AttributesText(c.attributes)), c.text) << c.attributes;
    }
}

TEST(ListColumnsTest, HeadersInCreationOrderAndWidthsPerOption) {
    const char* const headers[] = {"Filename", "Encrypted", "Size", "Last Modified", "Attributes"};
    const int initial[] = {240, 65, 80, 140, 60};
    for (int column = 0; column < kListColumnCount; ++column) {
        EXPECT_EQ(Printable(kListColumns[column].header), headers[column]);
        EXPECT_EQ(kListColumns[column].initialWidth, initial[column]);
        EXPECT_EQ(kListColumns[column].rightAligned, column == kColumnSize);
    }

    // The other four columns take 345 of 1000, and Filename gets 605, which is 50 below the 655
    // they leave. At 300 the same sum, 300 - 345 - 50, falls below zero.
    EXPECT_EQ(ListColumnWidths(1000, true), (std::array<int, 5>{605, 65, 80, 140, 60}));
    EXPECT_EQ(ListColumnWidths(1000, false), (std::array<int, 5>{665, 65, 80, 140, 0}))
        << "the Filename column takes the hidden column's 60 pixels";
    EXPECT_EQ(ListColumnWidths(300, true)[kColumnName], 0) << "never a negative width";
}

TEST(ListColumnTextsTest, FileShowsAllColumnsFolderOnlyNameAndFolder) {
    ListEntry file;
    file.displayName = u"report.doc";
    file.isEncrypted = true;
    file.size = 5000;
    file.modified = 133541212290000000ull;  // 2024-03-05 14:07:09
    file.attributes = platform::kAttrArchive | platform::kAttrReadOnly;
    // 5000 bytes is 4.88 kilobytes, shown as 4. Date and time are joined by three spaces, and
    // archive and read-only fill the A and R places.
    const auto fileTexts = ListColumnTexts(file, FixedDateTimeTexts);
    const char* const expected[] = {"report.doc", "Yes", "4  KB", "2024-03-05   14:07:09", "AR  "};
    for (int column = 0; column < kListColumnCount; ++column) {
        EXPECT_EQ(Printable(fileTexts[column]), expected[column]) << column;
    }

    // The folder copy keeps the file's size, time and attributes, yet only its name and "Folder"
    // are shown, and the encrypted column is blank.
    ListEntry folder = file;
    folder.displayName = u"Photos";
    folder.isFolder = true;
    folder.isEncrypted = false;
    const auto folderTexts = ListColumnTexts(folder, FixedDateTimeTexts);
    const char* const folderExpected[] = {"Photos", "", "Folder", "", ""};
    for (int column = 0; column < kListColumnCount; ++column) {
        EXPECT_EQ(Printable(folderTexts[column]), folderExpected[column]) << column;
    }
}

TEST(ListModifiedTextTest, FixedFormatCalendarAndCut) {
    struct Case {
        uint64_t fileTime;
        const char* text;
    };
    // FixedDateTimeTexts counts from the start of the FILETIME epoch, so 0 gives its first second.
    // The other cases check a leap day in a century year divisible by 400, and the first of March
    // in a century year that has no leap day.
    const Case cases[] = {
        {0, "1601-01-01   00:00:00"},
        {125963423990000000ull, "2000-02-29   23:59:59"},
        {157520160000000000ull, "2100-03-01   00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(ModifiedText(FixedDateTimeTexts(c.fileTime))), c.text);
    }
    // Long local texts are cut to 31 units: the 23-unit date, three spaces and 5 units of time,
    // which drops the seconds.
    const std::u16string text = ModifiedText({u"Wednesday, 5 March 2024", u"14:07:09"});
    EXPECT_EQ(Printable(text), "Wednesday, 5 March 2024   14:07");
    EXPECT_EQ(text.size(), 31u);
}

TEST(IdentifyListEntryTest, AsksTheProbeOnlyForSizesAContainerCanHave) {
    struct Case {
        uint64_t size;
        bool probed;
    };
    // Of these sizes only 561 and 578 are probed, while 560 and 579 on either side are not. An
    // unprobed file shows its last path component.
    const Case cases[] = {{0, false}, {544, false}, {551, false}, {560, false}, {561, true}, {578, true}, {579, false}};
    for (const Case& c : cases) {
        ListEntry entry;
        entry.path = u"E:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx";
        entry.size = c.size;
        int calls = 0;
        // The stub counts its calls and always supplies a stored name, so any call turns the entry
        // into an encrypted one named report.doc.
        IdentifyListEntry(&entry, [&calls](const Path&, std::u16string* name) {
            ++calls;
            *name = u"report.doc";
            return true;
        });
        EXPECT_EQ(calls, c.probed ? 1 : 0) << c.size;
        EXPECT_EQ(entry.isEncrypted, c.probed) << c.size;
        EXPECT_EQ(Printable(entry.displayName), c.probed ? "report.doc" : "e1F92b95793C3a3A500Ba54E.vxx") << c.size;
    }
}

TEST(IdentifyListEntryTest, RefusedProbeAndFoldersShowTheLastComponent) {
    ListEntry entry;
    entry.path = u"E:\\Docs\\report.doc";
    entry.size = 561;
    entry.displayName = u"stale";
    entry.isEncrypted = true;
    // A refused probe overwrites the stale name and clears the encrypted flag rather than keeping
    // earlier values.
    IdentifyListEntry(&entry, [](const Path&, std::u16string*) { return false; });
    EXPECT_EQ(Printable(entry.displayName), "report.doc");
    EXPECT_FALSE(entry.isEncrypted);

    ListEntry folder;
    folder.path = u"E:\\Docs\\Sub";
    folder.isFolder = true;
    folder.size = 561;
    // The folder has a size that would be probed for a file, so only its folder flag keeps the
    // probe from being called.
    IdentifyListEntry(&folder, [](const Path&, std::u16string*) {
        ADD_FAILURE() << "a folder is never probed";
        return true;
    });
    EXPECT_EQ(Printable(folder.displayName), "Sub");
}

class ListProbeTest : public VaultFixture {
protected:
    void SetUp() override {
        VaultFixture::SetUp();
        SetUpVault(u"Secret pw", u"Fido");
    }

    // Builds a header carrying the given key id and the stored name report.doc, then zero-fills
    // the file out to ContainerSize(1).
    Path WriteContainer(const std::u16string& fileName, uint32_t keyId) {
        uint8_t header[kContainerHeaderBytes];
        BuildContainerHeader(header, 1, keyId, u"report.doc");
        std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
        bytes.resize(ContainerSize(1), '\0');
        const Path path = drive / fileName;
        WriteAll(path, bytes);
        return path;
    }

    ListEntry Identify(const Path& path) {
        ListEntry entry;
        entry.path = path;
        entry.size = ContainerSize(1);
        // Uses the real ProbeContainer, passing kProbeNameUnits, so the entry is identified from
        // the bytes on the drive.
        IdentifyListEntry(&entry,
                          [](const Path& p, std::u16string* name) { return ProbeContainer(p, name, kProbeNameUnits); });
        return entry;
    }
};

TEST_F(ListProbeTest, ShowsTheStoredNameOnlyForThisVaultsContainers) {
    // These preconditions give the cases their meaning: names are scrambled, and ContainerSize(1)
    // is a size that gets probed.
    ASSERT_EQ(g_config.scrambleNames(), 1u);
    ASSERT_TRUE(MayBeContainer(ContainerSize(1)));

    const ListEntry own = Identify(WriteContainer(u"e1F92b95793C3a3A500Ba54E.vxx", g_config.keyId()));
    EXPECT_TRUE(own.isEncrypted);
    EXPECT_EQ(Printable(own.displayName), "report.doc");
    EXPECT_EQ(Printable(EncryptedText(own.isEncrypted)), "Yes");

    // Only the key id differs, by one, so a well-formed container of another vault is shown as a
    // plain file under its own name.
    const ListEntry foreign = Identify(WriteContainer(u"0123456789abcdef01234567.vxx", g_config.keyId() + 1));
    EXPECT_FALSE(foreign.isEncrypted);
    EXPECT_EQ(Printable(foreign.displayName), "0123456789abcdef01234567.vxx");
    EXPECT_EQ(Printable(EncryptedText(foreign.isEncrypted)), "");

    const ListEntry unscrambledName = Identify(WriteContainer(u"report.doc", g_config.keyId()));
    EXPECT_FALSE(unscrambledName.isEncrypted) << "with scrambled names a container must end in .vxx";
    EXPECT_EQ(Printable(unscrambledName.displayName), "report.doc");
}

// The container's shown name differs from the plain file's only in case, and containerFirst
// decides which of the two follows the folder.
std::vector<ListEntry> DocsFolderEntries(bool containerFirst) {
    ListEntry plain;
    plain.path = u"E:\\Docs\\report.doc";
    plain.displayName = u"report.doc";
    ListEntry container;
    container.path = u"E:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx";
    container.displayName = u"Report.doc";
    container.isEncrypted = true;
    ListEntry folder;
    folder.path = u"E:\\Docs\\Sub";
    folder.displayName = u"Sub";
    folder.isFolder = true;
    if (containerFirst) return {folder, container, plain};
    return {folder, plain, container};
}

TEST(FindListEntryTest, MatchesTheShownFolderExactlyAndNamesRegardlessOfCase) {
    struct Case {
        const char16_t* path;
        bool acceptEncrypted;
        int containerFirstIndex;
        int plainFirstIndex;
    };
    // The folder prefix must match exactly, case included, and the rest must be a bare name
    // matched against the shown name without regard to case. A container is found by its shown
    // name, never by its scrambled file name. With acceptEncrypted false the container is passed
    // over, giving the plain file at index 2 or 1. With true the first of the two wins, giving 1
    // in both lists.
    const Case cases[] = {
        {u"E:\\Docs\\report.doc", false, 2, 1},
        {u"E:\\Docs\\REPORT.DOC", false, 2, 1},
        {u"E:\\Docs\\report.doc", true, 1, 1},
        {u"E:\\Docs\\sub", false, 0, 0},
        {u"E:\\Docs\\missing.doc", true, -1, -1},
        {u"E:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx", true, -1, -1},
        {u"e:\\docs\\report.doc", true, -1, -1},
        {u"E:\\Other\\report.doc", true, -1, -1},
        {u"E:\\Docs\\Sub\\report.doc", true, -1, -1},
        {u"E:\\Doc\\report.doc", true, -1, -1},
        {u"report.doc", true, -1, -1},
    };
    const auto containerFirst = DocsFolderEntries(true);
    const auto plainFirst = DocsFolderEntries(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.path));
        EXPECT_EQ(FindListEntry(containerFirst, u"E:\\Docs\\", c.path, c.acceptEncrypted), c.containerFirstIndex);
        EXPECT_EQ(FindListEntry(plainFirst, u"E:\\Docs\\", c.path, c.acceptEncrypted), c.plainFirstIndex);
    }
}

TEST(FindListEntryTest, DriveRootAsShownFolder) {
    ListEntry entry;
    entry.displayName = u"a.txt";
    const std::vector<ListEntry> entries{entry};
    EXPECT_EQ(FindListEntry(entries, u"E:\\", u"E:\\a.txt", false), 0);
    EXPECT_EQ(FindListEntry(entries, u"E:\\", u"E:\\x\\a.txt", false), -1);
}

TEST(IconCacheKeyTest, LastThreeUnitsPacked) {
    // Only the last three units count, and case matters. For x.txt the units t, x and t (0x74,
    // 0x78, 0x74) fill the top three bytes, while the three-unit a.b and the empty name give 0.
    EXPECT_EQ(IconCacheKey(u"a.txt"), IconCacheKey(u"b.txt"));
    EXPECT_EQ(IconCacheKey(u"a.txt"), IconCacheKey(u"ztxt")) << "only the last three units count";
    EXPECT_NE(IconCacheKey(u"photo.jpg"), IconCacheKey(u"photo.JPG"));
    EXPECT_EQ(IconCacheKey(u"x.txt"), 0x74787400u);
    EXPECT_EQ(IconCacheKey(u"a.b"), 0u);
    EXPECT_EQ(IconCacheKey(u""), 0u);
}

}  // namespace
