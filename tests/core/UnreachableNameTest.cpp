// A POSIX drive can hold names that are not UTF-8: no path of the program
// reaches them, so a walk that met one says it left it, instead of ending
// as if every file below the folder had been encrypted or decrypted.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "plan/DecryptPlan.h"
#include "plan/EncryptPlan.h"
#include "platform/Text.h"
#include "tests/core/JobFixture.h"

namespace {

class RecordingObserver : public PlanObserver {
public:
    void Failed(const std::u16string& what) override { failed.push_back(what); }
    std::vector<std::u16string> failed;
};

// "a/../victim" with its slashes as overlong two-byte forms, and a bare 0xFF.
const char* const kNames[] = {"a\xC0\xAF..\xC0\xAFvictim", "plain\xFF.txt"};

class UnreachableNameTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
#ifdef _WIN32
        GTEST_SKIP() << "every Windows name is UTF-16";
#else
        folder = drive / u"Docs";
        ASSERT_TRUE(platform::CreateFolder(folder));
        WriteAll(folder + u"/reachable.txt", "reachable");
        for (const char* name : kNames) {
            const std::string path = platform::ToUtf8(folder) + "/" + name;
            const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(write(fd, "x", 1), 1);
            close(fd);
        }
#endif
    }

    // The test folders are removed by code that takes every name for UTF-8.
    void TearDown() override {
#ifndef _WIN32
        for (const char* name : kNames) unlink((platform::ToUtf8(folder) + "/" + name).c_str());
#endif
        JobFixture::TearDown();
    }

    // One report per unreachable entry, each naming the entry's folder.
    void ExpectBothReported(const RecordingObserver& observer) {
        ASSERT_EQ(observer.failed.size(), 2u);
        for (const std::u16string& what : observer.failed) {
            EXPECT_EQ(what.compare(0, folder.size(), folder), 0) << Printable(what);
            EXPECT_NE(what.find(u"not UTF-8"), std::u16string::npos) << Printable(what);
        }
    }

    platform::Path folder;
};

TEST_F(UnreachableNameTest, EncryptingAFolderSaysWhichEntriesItLeft) {
    RecordingObserver observer;
    CEncryptJob job;
    EncryptPlan plan(job, false, observer);
    plan.Add(folder);
    ASSERT_EQ(job.items().size(), 1u);
    EXPECT_EQ(Printable(job.items()[0].source), Printable(folder + u"/reachable.txt"));
    ExpectBothReported(observer);
}

TEST_F(UnreachableNameTest, DecryptingAFolderInPlaceOrIntoAnotherSaysWhichEntriesItLeft) {
    for (const bool inPlace : {true, false}) {
        RecordingObserver observer;
        CDecryptJob job;
        DecryptPlan plan(job, observer);
        if (inPlace)
            plan.AddTreeInPlace(folder);
        else
            plan.AddFolder(folder, temp.path());
        SCOPED_TRACE(inPlace ? "in place" : "into a folder");
        ExpectBothReported(observer);
    }
}

}  // namespace
