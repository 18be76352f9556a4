// A replacement's folder entry may wait, but never past the removal of a
// file or the end of the job that made it.
#include <gtest/gtest.h>

#include "engine/EncryptJob.h"
#include "platform/FileSystem.h"
#include "tests/core/JobFixture.h"

namespace {

class FolderSyncTest : public JobFixture {};

TEST_F(FolderSyncTest, ARemovalWritesWaitingEntriesFirst) {
    const platform::Path staging = drive / u"~staging.tmp";
    const platform::Path kept = drive / u"kept.txt";
    WriteAll(staging, "new");
    WriteAll(kept, "old");
    // kBeforeNextRemoval lets the replacement's folder entry wait, so one folder sync stays
    // pending after the replace.
    ASSERT_TRUE(platform::ReplaceAtomically(staging, kept, platform::EntrySync::kBeforeNextRemoval));
    EXPECT_EQ(platform::PendingFolderSyncs(), 1u);

    const platform::Path other = drive / u"other.txt";
    WriteAll(other, "x");
    // Removing any file, even one unrelated to the replace, writes the waiting entry first and
    // leaves none pending.
    ASSERT_TRUE(platform::RemoveFile(other));
    EXPECT_EQ(platform::PendingFolderSyncs(), 0u);
}

TEST_F(FolderSyncTest, AMoveBetweenFoldersIsWrittenAtOnce) {
    const platform::Path from = temp / u"moved.txt";
    WriteAll(from, "moved");
    // Moving from the temporary folder to the drive crosses folders, so the entry is written
    // during the replace and nothing waits.
    ASSERT_TRUE(platform::ReplaceAtomically(from, drive / u"moved.txt", platform::EntrySync::kBeforeNextRemoval));
    EXPECT_EQ(platform::PendingFolderSyncs(), 0u);
}

TEST_F(FolderSyncTest, AJobLeavesNothingWaitingWhenItEnds) {
    CEncryptJob job;
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt"}) {
        const platform::Path plain = drive / name;
        WriteAll(plain, "plain bytes");
        // Three items each encrypt a file onto its own path. Whatever entries the job left waiting
        // between items must all be written by the time it finishes.
        job.AddWorkItem(MakeEncryptWorkItem(true, plain, plain, name));
    }
    job.Run();
    EXPECT_TRUE(job.Finished());
    EXPECT_EQ(platform::PendingFolderSyncs(), 0u);
}

}  // namespace
