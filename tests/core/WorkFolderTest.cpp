// The work folder holds the only copy of a file while a job makes room on a
// full drive: on a shared temporary folder it must be its user's alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Text.h"
#include "platform/WorkFolder.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each case leaves something at the name the work folder would take. PrivateWorkFolder must use
// that name only when it is acceptable, and otherwise return another folder that this user owns
// and nobody else can enter.
TEST(WorkFolderTest, OnlyAFolderOfThisUsersOwnIsUsed) {
    TempDir shared;
    TempDir elsewhere;
    const std::string mine = platform::ToUtf8(shared / u"Vaultkeep-") + std::to_string(geteuid());
    const struct {
        const char* what;
        void (*prepare)(const std::string& path, const std::string& elsewhere);
        bool used;
    } cases[] = {
        {"nothing there yet", [](const std::string&, const std::string&) {}, true},
        {"a link to another folder",
         [](const std::string& path, const std::string& target) {
             ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
         },
         false},
        {"a folder everyone may write to",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             ASSERT_EQ(chmod(path.c_str(), 0777), 0);
         },
         false},
        {"another user's folder",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
             // As root the folder is given to another account so that it is foreign. Otherwise
             // mkdir already makes it this user's, so the expected outcome depends on geteuid.
             if (geteuid() == 0) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
         },
         geteuid() != 0},
    };
    const platform::Path before = platform::TempFolder();
    // Points TMPDIR at `shared` so the work folder is made there; the old value is restored after
    // the loop.
    UseTempFolder(shared.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare(mine, platform::ToUtf8(elsewhere.path()));
        const platform::Path folder = platform::PrivateWorkFolder(u"Vaultkeep");
        const std::string used = platform::ToUtf8(folder);
        EXPECT_EQ(used == mine + "/", c.used) << used;
        struct stat st;
        // lstat rather than stat, so a returned path that is a link shows up as not being a
        // directory.
        ASSERT_EQ(lstat(used.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u) << "others may enter the work folder";
        // rfind from position 0 tests whether the path starts with the link's target.
        EXPECT_EQ(platform::ToUtf8(folder).rfind(platform::ToUtf8(elsewhere.path()), 0), std::string::npos)
            << "the work folder followed a link";
        // Removes the prepared entry and any folder created beside it under the same prefix, so
        // each case starts from nothing.
        std::system(("rm -rf '" + mine + "'*").c_str());
    }
    UseTempFolder(before);
}

}  // namespace
#endif
