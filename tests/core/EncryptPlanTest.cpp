// Encryption planning on a real drive folder: what a folder walk takes, and
// when a plain file may go after the job.
#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "plan/DecryptPlan.h"
#include "plan/EncryptPlan.h"
#include "platform/Text.h"
#include "tests/core/FailureRecorder.h"
#include "tests/core/JobFixture.h"

namespace {

constexpr char16_t kSep = platform::kPathSeparator;

class EncryptPlanTest : public JobFixture {
protected:
    // Keeps only the file names of the queued sources, sorted. A test can then compare what a walk
    // took without depending on visiting order or on the drive's full path.
    static std::vector<std::string> Sources(CEncryptJob& job) {
        std::vector<std::string> sources;
        for (const EncryptWorkItem& item : job.items()) sources.push_back(Printable(FileNameOf(item.source)));
        std::sort(sources.begin(), sources.end());
        return sources;
    }
};

TEST_F(EncryptPlanTest, AFolderWalkLeavesOutDotNamesTheProgramsFilesContainersAndLinks) {
    // Of the entries written below, only a.txt and Deep's b.txt should be queued. The dot file,
    // everything under the dot folder, the program's executable and autorun file, and the existing
    // container are all passed over.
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
    // The link to a folder outside the drive is made only off Windows. The walk must not follow
    // it.
    ASSERT_EQ(symlink(platform::ToUtf8(elsewhere.path()).c_str(), platform::ToUtf8(docs + kSep + u"link").c_str()), 0);
#endif

    CEncryptJob job;
    // The second argument chooses scrambled names; false keeps each container under its plain
    // file's own name.
    EncryptPlan plan(job, false, PlainObserver());
    plan.Add(docs);
    EXPECT_EQ(Sources(job), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The walk asks nothing, not even about the entries it leaves out.
    EXPECT_TRUE(prompt.shown().empty());
}

#ifndef _WIN32
// Walks leave out the links they meet; a link chosen itself, as a selection
// in the window, led both jobs to the files wherever it pointed.
TEST_F(EncryptPlanTest, ALinkChosenItselfIsRefusedByEveryPlan) {
    TempDir elsewhere;
    WriteAll(elsewhere / u"outside.txt", "not on the drive");
    // The folder behind the link holds a plain file and a container, so both kinds of job have
    // something to find there.
    SealedFile(elsewhere / u"sealed.txt", "a container elsewhere");
    const platform::Path link = drive / u"link";
    ASSERT_EQ(symlink(platform::ToUtf8(elsewhere.path()).c_str(), platform::ToUtf8(link).c_str()), 0);
    const platform::Path out = temp / u"out";
    ASSERT_TRUE(platform::CreateFolder(out));

    FailureRecorder encryptObserver, inPlaceObserver, intoObserver;
    CEncryptJob encrypt;
    // Each plan here is a temporary that is gone after its statement, while the job keeps its
    // queued items. Each plan has its own recorder, so each refusal is counted separately.
    EncryptPlan(encrypt, false, encryptObserver).Add(link);
    CDecryptJob inPlace, into;
    DecryptPlan(inPlace, inPlaceObserver).AddTreeInPlace(link);
    DecryptPlan(into, intoObserver).AddFolder(link, out + kSep);
    EXPECT_TRUE(encrypt.items().empty());
    EXPECT_TRUE(inPlace.items().empty());
    EXPECT_TRUE(into.items().empty());
    for (const FailureRecorder* observer : {&encryptObserver, &inPlaceObserver, &intoObserver}) {
        ASSERT_EQ(observer->failed.size(), 1u);
        EXPECT_NE(observer->failed[0].find("is a link to another place"), std::string::npos) << observer->failed[0];
    }
    // The file behind the link is still unchanged after all three plans.
    EXPECT_EQ(ReadAll(elsewhere / u"outside.txt"), "not on the drive");
}
#endif

// With scrambled names the container lies beside its plain file: the plain
// file goes only when this job put a new container in place.
TEST_F(EncryptPlanTest, APlainFileGoesOnlyOnceItsNewContainerIsInPlace) {
    const platform::Path kept = drive / u"kept.txt";
    const platform::Path fresh = drive / u"fresh.txt";
    WriteAll(kept, "older");
    {
        CEncryptJob job;
        // A first job puts a container for kept.txt in place and removes the plain file. Its calls
        // run in the order the plan needs: Add, NoteDestinations, Run, then FinishAfterJob.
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
    // The scripted No answers the one Conflict prompt, which only kept.txt raises because its
    // container already exists. fresh.txt has no container and asks nothing.
    prompt.Answer(platform::kIdNo);
    CEncryptJob job;
    EncryptPlan plan(job, true, PlainObserver());
    plan.Add(kept);
    plan.Add(fresh);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Conflict");
    plan.NoteDestinations();
    job.Run();
    // One flag per queued item, in the order added: kept.txt's plain file stays, and fresh.txt's
    // is removed.
    EXPECT_EQ(plan.FinishAfterJob(), (std::vector<bool>{false, true}));

    EXPECT_EQ(ReadAll(kept), "newer") << "No keeps the plain file and the older container";
    EXPECT_EQ(Decipher(keptContainer), "older");
    EXPECT_FALSE(platform::FileExists(fresh));
    EXPECT_EQ(Decipher(drive / ScrambledFileName(u"fresh.txt")), "fresh");
}

// A file named twice, or named and again inside a folder named, was
// enciphered a second time inside its own container.
TEST_F(EncryptPlanTest, AFileNamedTwiceIsEncryptedOnce) {
    const platform::Path docs = drive / u"Docs";
    ASSERT_TRUE(platform::CreateFolder(docs));
    const platform::Path file = docs + kSep + u"a.txt";
    WriteAll(file, "once");
    // The plain-names round runs first. Its container replaces the file itself, so the file is
    // written again before the scrambled round.
    for (bool scramble : {false, true}) {
        SCOPED_TRACE(scramble ? "scrambled names" : "plain names");
        CEncryptJob job;
        EncryptPlan plan(job, scramble, PlainObserver());
        plan.Add(file);
        plan.Add(file);
        plan.Add(docs);
        // Naming the file twice and then its folder still queues a single item.
        ASSERT_EQ(job.items().size(), 1u);
        plan.NoteDestinations();
        job.Run();
        EXPECT_EQ(plan.FinishAfterJob(), std::vector<bool>{true});
        const platform::Path container = scramble ? docs + kSep + ScrambledFileName(u"a.txt") : file;
        EXPECT_EQ(Decipher(container), "once");
        if (scramble) break;
        // Back to the plain file for the second round.
        WriteAll(file, "once");
    }
}

#ifndef _WIN32
// Names that differ only in letter case are two files here, and share one
// scrambled name: the second container replaced the first, and both plain
// files went.
TEST_F(EncryptPlanTest, TwoFilesSharingAScrambledNameKeepTheSecondPlain) {
    FailureRecorder recorder;
    const platform::Path lower = drive / u"report.txt";
    const platform::Path upper = drive / u"REPORT.TXT";
    WriteAll(lower, "lower");
    WriteAll(upper, "upper");
    // Off Windows these two names are different files, yet both map to one scrambled name.
    ASSERT_EQ(ScrambledFileName(u"report.txt"), ScrambledFileName(u"REPORT.TXT"));

    CEncryptJob job;
    EncryptPlan plan(job, true, recorder);
    plan.Add(lower);
    plan.Add(upper);
    plan.NoteDestinations();
    job.Run();
    // Only the first file added is queued. The second is reported as a failure, and it stays
    // plain.
    EXPECT_EQ(plan.FinishAfterJob(), std::vector<bool>{true});

    ASSERT_EQ(recorder.failed.size(), 1u);
    EXPECT_NE(recorder.failed[0].find("another file of this command is encrypted to"), std::string::npos)
        << recorder.failed[0];
    EXPECT_FALSE(platform::FileExists(lower));
    EXPECT_EQ(Decipher(drive / ScrambledFileName(u"report.txt")), "lower");
    EXPECT_EQ(ReadAll(upper), "upper");
}
#endif

TEST_F(EncryptPlanTest, AnImportedFileStaysWhereItWas) {
    TempDir outside;
    const platform::Path source = outside / u"photo.jpg";
    WriteAll(source, "picture");
    CEncryptJob job;
    EncryptPlan plan(job, true, PlainObserver());
    // AddImported takes a file from outside the drive and a destination folder on it. The
    // container lands on the drive under its scrambled name, and the source file is not removed.
    plan.AddImported(source, drive.path());
    plan.NoteDestinations();
    job.Run();
    EXPECT_EQ(plan.FinishAfterJob(), std::vector<bool>{true});
    EXPECT_EQ(ReadAll(source), "picture");
    EXPECT_EQ(Decipher(drive / ScrambledFileName(u"photo.jpg")), "picture");
}

}  // namespace
