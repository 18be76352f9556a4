// Encryption planning on a real drive folder: what a folder walk takes, and
// when a plain file may go after the job.
#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "plan/EncryptPlan.h"
#include "platform/Text.h"
#include "tests/core/JobFixture.h"

namespace {

constexpr char16_t kSep = platform::kPathSeparator;

class EncryptPlanTest : public JobFixture {
protected:
    static std::vector<std::string> Sources(CEncryptJob& job) {
        std::vector<std::string> sources;
        for (const EncryptWorkItem& item : job.items()) sources.push_back(Printable(FileNameOf(item.source)));
        std::sort(sources.begin(), sources.end());
        return sources;
    }
};

TEST_F(EncryptPlanTest, AFolderWalkLeavesOutDotNamesTheProgramsFilesContainersAndLinks) {
    const platform::Path docs = drive / u"Docs";
    ASSERT_TRUE(platform::CreateFolder(docs));
    ASSERT_TRUE(platform::CreateFolder(docs + kSep + u"Deep"));
    ASSERT_TRUE(platform::CreateFolder(docs + kSep + u".git"));
    WriteAll(docs + kSep + u"a.txt", "a");
    WriteAll(docs + kSep + u"Deep" + kSep + u"b.txt", "b");
    WriteAll(docs + kSep + u".profile", "dot");
    WriteAll(docs + kSep + u".git" + kSep + u"config", "dot folder");
    WriteAll(docs + kSep + u"Vaultkeep.exe", "the program");
    WriteAll(docs + kSep + u"Autorun.inf", "its autorun file");
    SealedFile(docs + kSep + u"sealed.txt", "already a container");
#ifndef _WIN32
    TempDir elsewhere;
    WriteAll(elsewhere / u"outside.txt", "not on the drive");
    ASSERT_EQ(symlink(platform::ToUtf8(elsewhere.path()).c_str(), platform::ToUtf8(docs + kSep + u"link").c_str()), 0);
#endif

    CEncryptJob job;
    EncryptPlan plan(job, false, PlainObserver());
    plan.Add(docs);
    EXPECT_EQ(Sources(job), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(prompt.shown().empty());
}

// With scrambled names the container lies beside its plain file: the plain
// file goes only when this job put a new container in place.
TEST_F(EncryptPlanTest, APlainFileGoesOnlyOnceItsNewContainerIsInPlace) {
    const platform::Path kept = drive / u"kept.txt";
    const platform::Path fresh = drive / u"fresh.txt";
    WriteAll(kept, "older");
    {
        CEncryptJob job;
        EncryptPlan plan(job, true, PlainObserver());
        plan.Add(kept);
        plan.NoteDestinations();
        job.Run();
        plan.FinishAfterJob();
    }
    const platform::Path keptContainer = drive / ScrambledFileName(u"kept.txt");
    ASSERT_FALSE(platform::FileExists(kept));
    ASSERT_EQ(Decipher(keptContainer), "older");

    WriteAll(kept, "newer");
    WriteAll(fresh, "fresh");
    prompt.Answer(platform::kIdNo);
    CEncryptJob job;
    EncryptPlan plan(job, true, PlainObserver());
    plan.Add(kept);
    plan.Add(fresh);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Conflict");
    plan.NoteDestinations();
    job.Run();
    EXPECT_EQ(plan.FinishAfterJob(), (std::vector<bool>{false, true}));

    EXPECT_EQ(ReadAll(kept), "newer") << "No keeps the plain file and the older container";
    EXPECT_EQ(Decipher(keptContainer), "older");
    EXPECT_FALSE(platform::FileExists(fresh));
    EXPECT_EQ(Decipher(drive / ScrambledFileName(u"fresh.txt")), "fresh");
}

TEST_F(EncryptPlanTest, AnImportedFileStaysWhereItWas) {
    TempDir outside;
    const platform::Path source = outside / u"photo.jpg";
    WriteAll(source, "picture");
    CEncryptJob job;
    EncryptPlan plan(job, true, PlainObserver());
    plan.AddImported(source, drive.path());
    plan.NoteDestinations();
    job.Run();
    EXPECT_EQ(plan.FinishAfterJob(), std::vector<bool>{true});
    EXPECT_EQ(ReadAll(source), "picture");
    EXPECT_EQ(Decipher(drive / ScrambledFileName(u"photo.jpg")), "picture");
}

}  // namespace
