// The shell registration of ".vxx": type name, icon of the running program,
// empty open command; a second run leaves the same entries. An ordinary user
// may not write the classes: then nothing is written and nothing stops.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/FileTypeRegistration.h"
#include "res/resource.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// The default value of a key under HKEY_CLASSES_ROOT; "<missing>" when absent.
std::string ClassValue(const char* key) {
    char value[1024] = {};
    LONG size = sizeof value;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key, value, &size) != ERROR_SUCCESS) return "<missing>";
    return value;
}

std::string ExpectedIcon() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path) + "," + std::to_string(MAIN_ICON_INDEX);
}

TEST(FileTypeRegistration, VxxNamesTheLockedFileClassWithTheProgramsIcon) {
    for (int run = 1; run <= 2; ++run) {
        RegisterFileType();
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(ClassValue(".vxx"), "encrypted");
        EXPECT_EQ(ClassValue("encrypted"), "Vaultkeep Locked File");
        EXPECT_EQ(ClassValue("encrypted\\DefaultIcon"), ExpectedIcon());
        EXPECT_EQ(ClassValue("encrypted\\Shell\\Open\\Command"), "") << "the open command must stay empty";
    }
    HKEY userKey = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.vxx",
                          &userKey),
              ERROR_SUCCESS);
    if (userKey) RegCloseKey(userKey);
}

// For this process the classes are a key that refuses every change, as they
// do for a user without the rights to them. Wine checks no rights on its
// registry, so the stand-in is a key deleted while still open: every write
// under it fails.
TEST(FileTypeRegistration, WithoutRightsToTheClassesNothingIsWrittenAndStartGoesOn) {
    const char kStandIn[] = "Software\\VaultkeepTest\\RefusingClasses";
    HKEY refusing = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kStandIn, &refusing), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kStandIn), ERROR_SUCCESS);
    HKEY probe = nullptr;
    ASSERT_NE(RegCreateKeyA(refusing, ".probe", &probe), ERROR_SUCCESS) << "the stand-in takes changes";
    RegisterFileType();
    const std::string icon = ClassValue("encrypted\\DefaultIcon");
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, refusing), ERROR_SUCCESS);

    ScriptedPrompt prompt;
    RegisterFileType();
    RegisterFileType();  // a second start meets the same refusal
    EXPECT_TRUE(prompt.shown().empty()) << "the user is told of a refusal nothing depends on";

    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    // What an earlier run with the rights registered stays as it was.
    EXPECT_EQ(ClassValue(".vxx"), "encrypted");
    EXPECT_EQ(ClassValue("encrypted\\DefaultIcon"), icon);
    RegCloseKey(refusing);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\VaultkeepTest");
    // The same call with the rights works, so the refusal was the only difference.
    RegisterFileType();
    EXPECT_EQ(ClassValue(".vxx"), "encrypted");
}

}  // namespace
