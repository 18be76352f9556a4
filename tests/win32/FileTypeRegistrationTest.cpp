// The shell registration of ".vxx": type name, icon of the running program,
// empty open command; a second run leaves the same entries.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/FileTypeRegistration.h"
#include "res/resource.h"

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

}  // namespace
