// The start-up mode choice: which executable paths and drive types open the
// drive's vault and which offer to initialize a drive.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/ExistingVault.h"
#include "app/Startup.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "win/ResourceString.h"

namespace {

// One row of the mode table: a full executable path, a drive-type constant from windows.h, and the
// mode expected.
struct ModeCase {
    const char16_t* path;
    UINT driveType;
    StartMode expected;
};

TEST(StartupMode, ChosenFromNameAndDriveType) {
    // By these rows Vaultkeep.exe or vaultkeep.exe opens the explorer on removable or remote
    // drives. An all-capital name, another name, or a fixed drive gives the initializer.
    const ModeCase cases[] = {
        {u"E:\\Vaultkeep.exe", DRIVE_REMOVABLE, StartMode::kExplorer},
        {u"E:\\vaultkeep.exe", DRIVE_REMOVABLE, StartMode::kExplorer},
        {u"E:\\Vaultkeep-setup.exe", DRIVE_REMOVABLE, StartMode::kInitializer},
        {u"E:\\VAULTKEEP.EXE", DRIVE_REMOVABLE, StartMode::kInitializer},
        {u"E:\\Setup.exe", DRIVE_REMOVABLE, StartMode::kInitializer},
        {u"C:\\Vaultkeep.exe", DRIVE_FIXED, StartMode::kInitializer},
        // The whole path is searched, folders included.
        {u"E:\\Vaultkeep.exe backup\\Setup.exe", DRIVE_REMOVABLE, StartMode::kExplorer},
        {u"E:\\Vaultkeep-old\\Vaultkeep.exe", DRIVE_REMOVABLE, StartMode::kInitializer},
        {u"N:\\Vaultkeep.exe", DRIVE_REMOTE, StartMode::kExplorer},
        // A path without a drive root has nowhere to keep the configuration.
        {u"\\\\server\\share\\Vaultkeep.exe", DRIVE_NO_ROOT_DIR, StartMode::kInitializer},
    };
    for (const ModeCase& c : cases) {
        // Each failure reports its path and drive type, so the failing row can be found.
        EXPECT_EQ(ChooseMode(c.path, c.driveType), c.expected) << Printable(c.path) << " on drive type " << c.driveType;
    }
}

// Both resource ids are expected to hold the same text, so changing one without the other fails
// here.
TEST(StartupStrings, ClassAndTitleComeFromTheResources) {
    EXPECT_EQ(Printable(ResourceString(109)), "Vaultkeep (Personal Edition)");
    EXPECT_EQ(Printable(ResourceString(40000)), "Vaultkeep (Personal Edition)");
}

// A file with a container's size and magic number; its key id is nobody's.
void WriteContainerLike(const platform::Path& path) {
    // Every byte is 0x5A except the first four, which are 0x10; plain.txt and short.vxx below each
    // lack one of these two features.
    std::string bytes(17 * 40, '\x5A');
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = '\x10';
    WriteAll(path, bytes);
}

// The expected count is 3: a.vxx, Taxes\b.vxx and Taxes\2024\c.pdf. So nested folders are walked
// and the extension is not checked. plain.txt lacks the leading bytes, short.vxx lacks the size,
// and Vaultkeep.dat is the program's own file.
TEST(ExistingVault, ContainersOfAnyVaultAreCountedOverTheWholeDrive) {
    TempDir drive;
    platform::CreateFolder(drive / u"Taxes");
    platform::CreateFolder(drive / u"Taxes\\2024");
    WriteContainerLike(drive / u"a.vxx");
    WriteContainerLike(drive / u"Taxes\\b.vxx");
    WriteContainerLike(drive / u"Taxes\\2024\\c.pdf");
    WriteAll(drive / u"plain.txt", std::string(17 * 40, 'p'));  // a container's size, no magic
    WriteAll(drive / u"short.vxx", "\x10\x10\x10\x10");
    WriteContainerLike(drive / u"Vaultkeep.dat");  // the program's own files are not the user's

    const ContainerCount all = CountContainers(drive.path(), 1000);
    EXPECT_EQ(all.found, 3u);
    EXPECT_TRUE(all.complete);
    // The drive holds more than 2 entries, so with a bound of 2 the walk must stop early, say it
    // is incomplete, and report no more than 2.
    const ContainerCount bounded = CountContainers(drive.path(), 2);
    EXPECT_FALSE(bounded.complete) << "a walk that stopped at its bound must say so";
    EXPECT_LE(bounded.found, 2u);
}

TEST(ExistingVault, TheWarningNamesTheKeptFileAndTheContainersThatWouldBeLost) {
    KeptConfig kept;
    kept.kept = true;
    kept.path = u"E:\\Vaultkeep.dat.kept-20261213-074205";
    // One text with a kept copy and 12 containers must hold every part at once: the kept path, the
    // hints about another volume, damage and --config, and the plural sentence with its count.
    const std::u16string both = SetupWarningText(u"E:\\Vaultkeep.dat", &kept, ContainerCount{12, true});
    EXPECT_NE(both.find(u"E:\\Vaultkeep.dat.kept-20261213-074205"), std::u16string::npos) << Printable(both);
    EXPECT_NE(both.find(u"another volume"), std::u16string::npos) << Printable(both);
    EXPECT_NE(both.find(u"damaged"), std::u16string::npos) << Printable(both);
    EXPECT_NE(both.find(u"--config"), std::u16string::npos) << Printable(both);
    EXPECT_NE(both.find(u"These 12 encrypted files cannot be opened with a new password."), std::u16string::npos)
        << Printable(both);

    struct Case {
        bool configPresent;
        ContainerCount count;
        const char16_t* expected;  // a sentence the text holds; null: no warning at all
    };
    // The rows cover each branch: nothing to warn about gives an empty text, 1 takes the singular,
    // an incomplete count adds "at least", and a kept copy alone still warns.
    const Case cases[] = {
        {false, {0, true}, nullptr},
        {false, {3, true}, u"These 3 encrypted files cannot be opened with a new password."},
        {false, {1, true}, u"This 1 encrypted file cannot be opened with a new password."},
        {false, {5000, false}, u"These at least 5000 encrypted files"},
        {true, {0, true}, u"It is kept as E:\\Vaultkeep.dat.kept-20261213-074205."},
    };
    for (const Case& c : cases) {
        const std::u16string text = SetupWarningText(u"E:\\Vaultkeep.dat", c.configPresent ? &kept : nullptr, c.count);
        if (!c.expected) {
            EXPECT_TRUE(text.empty()) << Printable(text);
            continue;
        }
        EXPECT_NE(text.find(c.expected), std::u16string::npos) << Printable(text);
        // Every non-empty warning holds the same yes/no question.
        EXPECT_NE(text.find(u"Set up the drive with a new password?"), std::u16string::npos) << Printable(text);
    }
}

TEST(ExistingVault, NoBeforeSetupLeavesTheDriveAsItWas) {
    TempDir drive;
    // A 2176-byte configuration and one container; after No, exactly these two names must remain.
    WriteAll(drive / u"Vaultkeep.dat", std::string(2176, 'c'));
    WriteContainerLike(drive / u"a.vxx");
    ScriptedPrompt prompt;
    prompt.Answer(platform::kIdNo);
    KeptConfig kept;
    EXPECT_FALSE(ConfirmSetupOverExistingVault(drive.path(), &kept));
    ASSERT_EQ(prompt.shown().size(), 1u);
    // The low four bits of the style select the button set, and the prompt must offer Yes and No.
    EXPECT_EQ(prompt.shown()[0].style & 0x0F, platform::kMbYesNo);
    EXPECT_NE(prompt.shown()[0].text.find(u"This 1 encrypted file"), std::u16string::npos);
    EXPECT_EQ(ListNames(drive.path()).size(), 2u) << "a copy kept for a setup that does not run is removed again";

    // With Yes, the copy stays and must equal the original bytes, and the second prompt must name
    // its path.
    prompt.Answer(platform::kIdYes);
    ASSERT_TRUE(ConfirmSetupOverExistingVault(drive.path(), &kept));
    ASSERT_TRUE(kept.kept);
    EXPECT_EQ(ReadAll(kept.path), std::string(2176, 'c'));
    EXPECT_NE(prompt.shown()[1].text.find(kept.path), std::u16string::npos) << Printable(prompt.shown()[1].text);
}

TEST(ExistingVault, AFileThatCannotBeKeptStopsSetup) {
    TempDir drive;
    // A folder at the configuration's name exists but cannot be read as a file, so no copy of it
    // can be made.
    platform::CreateFolder(drive / u"Vaultkeep.dat");  // there, and unreadable as a file
    ScriptedPrompt prompt;
    KeptConfig kept;
    EXPECT_FALSE(ConfirmSetupOverExistingVault(drive.path(), &kept));
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_NE(prompt.shown()[0].text.find(u"cannot be kept aside"), std::u16string::npos);
    // Only the folder remains, so nothing was added beside it.
    EXPECT_EQ(ListNames(drive.path()).size(), 1u);
}

}  // namespace
