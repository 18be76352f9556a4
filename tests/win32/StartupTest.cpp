// The start-up mode choice: which executable paths and drive types open the
// drive's vault and which offer to initialize a drive.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/Startup.h"
#include "tests/support/ScriptedPrompt.h"
#include "win/ResourceString.h"

namespace {

struct ModeCase {
    const char16_t* path;
    UINT driveType;
    StartMode expected;
};

TEST(StartupMode, ChosenFromNameAndDriveType) {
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
        EXPECT_EQ(ChooseMode(c.path, c.driveType), c.expected) << Printable(c.path) << " on drive type " << c.driveType;
    }
}

TEST(StartupStrings, ClassAndTitleComeFromTheResources) {
    EXPECT_EQ(Printable(ResourceString(109)), "Vaultkeep (Personal Edition)");
    EXPECT_EQ(Printable(ResourceString(40000)), "Vaultkeep (Personal Edition)");
}

}  // namespace
