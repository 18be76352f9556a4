// Whether two paths name one file: without regard to case where the file
// system ignores it (Windows), exactly where it does not (POSIX).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "engine/WorkItems.h"
#include "platform/Text.h"
#include "tests/core/JobFixture.h"

namespace {

struct PathPair {
    const char16_t* a;
    const char16_t* b;
    bool sameOnWindows;
    bool sameOnPosix;
};

TEST(SamePath, FollowsTheFileSystemsRuleOnLetterCase) {
    const PathPair pairs[] = {
        {u"E:\\Docs\\note.vxx", u"E:\\Docs\\note.vxx", true, true},
        {u"E:\\Docs\\note.vxx", u"E:\\Docs\\NOTE.VXX", true, false},
        {u"e:\\docs\\caf\u00e9.txt", u"E:\\DOCS\\CAF\u00c9.TXT", true, false},
        {u"E:\\Docs\\note.vxx", u"E:\\Docs\\note.vx", false, false},
        {u"/media/a/note.vxx", u"/media/a/Note.vxx", true, false},
    };
    for (const PathPair& pair : pairs) {
        const bool expected = platform::kNamesIgnoreCase ? pair.sameOnWindows : pair.sameOnPosix;
        EXPECT_EQ(SamePath(pair.a, pair.b), expected) << Printable(pair.a) << " and " << Printable(pair.b);
    }
}

class SamePathJobTest : public JobFixture {};

#ifndef _WIN32
// A FAT stick mounted on Linux takes "note.vxx" and "NOTE.VXX" for one file;
// two links to one file stand for it here.
TEST_F(SamePathJobTest, TwoNamesOfOneExistingFileAreOnePath) {
    WriteAll(drive / u"note.vxx", "one file");
    ASSERT_EQ(link(platform::ToUtf8(drive / u"note.vxx").c_str(), platform::ToUtf8(drive / u"NOTE.VXX").c_str()), 0);
    EXPECT_TRUE(SamePath(drive / u"note.vxx", drive / u"NOTE.VXX"));
    WriteAll(drive / u"other.vxx", "one file");
    EXPECT_FALSE(SamePath(drive / u"note.vxx", drive / u"other.vxx")) << "two files of equal bytes are two files";
    EXPECT_FALSE(SamePath(drive / u"note.vxx", drive / u"none.vxx"));
}
#endif

// On a POSIX drive "note.vxx" and "NOTE.VXX" are two files. Decrypting the
// container note.vxx in place into its stored name NOTE.VXX (after the
// question the plan asks) must leave one file: the plain one. Taken for the
// same file, the container stayed beside it and the command said it was done.
TEST_F(SamePathJobTest, AContainerDecryptedIntoANameDifferingOnlyInCaseIsRemoved) {
    if (platform::kNamesIgnoreCase) GTEST_SKIP() << "one folder cannot hold both names here";
    const platform::Path container = drive / u"note.vxx";
    const platform::Path plain = drive / u"NOTE.VXX";
    SealedFile(container, "the container's bytes");
    WriteAll(plain, "an older plain file");

    CDecryptJob job;
    job.AddWorkItem(MakeDecryptWorkItem(true, container, plain));
    ASSERT_EQ(job.Run(), 1);

    EXPECT_EQ(ReadAll(plain), "the container's bytes");
    EXPECT_FALSE(platform::FileExists(container)) << "the container was left beside its decrypted file";
}

// Encrypting a plain file into a container whose name differs only in case
// keeps the plain file nowhere but in the container.
TEST_F(SamePathJobTest, APlainFileEncryptedUnderANameDifferingOnlyInCaseIsRemoved) {
    if (platform::kNamesIgnoreCase) GTEST_SKIP() << "one folder cannot hold both names here";
    const platform::Path source = drive / u"report.txt";
    const platform::Path destination = drive / u"REPORT.TXT";
    WriteAll(source, "report");
    CEncryptJob job;
    job.AddWorkItem(MakeEncryptWorkItem(true, source, destination, u"report.txt"));
    ASSERT_EQ(job.Run(), 0);
    EXPECT_EQ(Decipher(destination), "report");
    EXPECT_FALSE(platform::FileExists(source)) << "the plain file stayed beside its container";
}

}  // namespace
