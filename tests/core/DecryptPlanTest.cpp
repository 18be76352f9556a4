// Decryption planning on a real drive folder: forged stored names are
// refused and nothing is written outside the destination, while the sound
// container beside a forged one is decrypted.
#include <gtest/gtest.h>

#include <algorithm>

#include "plan/DecryptPlan.h"
#include "platform/Faults.h"
#include "tests/core/FailureRecorder.h"
#include "tests/core/JobFixture.h"

namespace {

constexpr char16_t kSep = platform::kPathSeparator;

const char16_t* const kForgedNames[] = {
    u"..\\x",
    u"../x",
    u"..\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\evil.bat",
    u"../AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/evil.bat",
    u"CON.txt",
    u"\u202etxt.exe",
};

enum class Way { kInto, kInPlace, kFolder };

struct ForgedCase {
    Way way;
    const char16_t* storedName;
};

void PrintTo(Way way, std::ostream* out) {
    static const char* const kWays[] = {"into a folder", "in place", "a folder tree"};
    *out << kWays[static_cast<int>(way)];
}

void PrintTo(const ForgedCase& c, std::ostream* out) {
    PrintTo(c.way, out);
    *out << ", stored name " << Printable(c.storedName);
}

std::vector<ForgedCase> AllCases() {
    std::vector<ForgedCase> cases;
    for (Way way : {Way::kInto, Way::kInPlace, Way::kFolder})
        for (const char16_t* name : kForgedNames) cases.push_back({way, name});
    return cases;
}

// Every file and folder below `root`, relative to it with "/" between names, sorted.
void Collect(const platform::Path& root, const platform::Path& relative, std::vector<std::string>* out) {
    for (const std::u16string& name : ListNames(root + relative)) {
        const platform::Path path = relative + name;
        std::string shown = Printable(path);
        for (char& c : shown)
            if (c == '\\') c = '/';
        out->push_back(shown);
        if (platform::IsFolder(root + path)) Collect(root, path + kSep, out);
    }
}
std::vector<std::string> Below(const platform::Path& root) {
    std::vector<std::string> all;
    Collect(root, u"", &all);
    std::sort(all.begin(), all.end());
    return all;
}

class ForgedStoredName : public JobFixture, public ::testing::WithParamInterface<ForgedCase> {};

TEST_P(ForgedStoredName, IsRefusedByNameAndNothingLandsOutside) {
    // outer/In holds the containers; outer/chosen is where they go.
    const platform::Path outer = drive / u"outer" + kSep;
    const platform::Path in = outer + u"In";
    const platform::Path chosen = outer + u"chosen";
    ASSERT_TRUE(platform::CreateFolder(outer));
    ASSERT_TRUE(platform::CreateFolder(in));
    ASSERT_TRUE(platform::CreateFolder(chosen));
    const platform::Path forged = in + kSep + u"forged.txt";
    SealedFile(forged, "forged");
    ASSERT_TRUE(RewriteStoredName(forged, GetParam().storedName));
    const std::string forgedBytes = ReadAll(forged);
    // Under a name of its own, as a scrambled one would be, so that nothing is in the plain file's way.
    const platform::Path sound = in + kSep + u"sound.vxx";
    SealedFile(in + kSep + u"sound.txt", "sound");
    ASSERT_TRUE(platform::ReplaceAtomically(in + kSep + u"sound.txt", sound));
    prompt.Clear();

    CDecryptJob job;
    DecryptPlan plan(job, PlainObserver());
    switch (GetParam().way) {
    case Way::kInto:
        plan.AddInto(forged, chosen);
        plan.AddInto(sound, chosen);
        break;
    case Way::kInPlace:
        EXPECT_FALSE(plan.AddInPlace(forged, true));
        EXPECT_TRUE(plan.AddInPlace(sound, true));
        break;
    case Way::kFolder: ASSERT_TRUE(plan.AddFolder(in + kSep, chosen)); break;
    }
    EXPECT_NE(job.Run(), 2) << "cancelled";

    ASSERT_EQ(prompt.shown().size(), 1u) << "the forged container is reported: "
                                         << Printable(prompt.shown().back().text);
    EXPECT_NE(prompt.shown()[0].text.find(forged), std::u16string::npos) << Printable(prompt.shown()[0].text);
    EXPECT_EQ(plan.failures(), 1);
    EXPECT_EQ(ReadAll(forged), forgedBytes) << "the refused container is left as it was";
    if (GetParam().way == Way::kInPlace) {
        EXPECT_EQ(Below(outer), (std::vector<std::string>{"In", "In/forged.txt", "In/sound.txt", "chosen"}));
        EXPECT_EQ(ReadAll(in + kSep + u"sound.txt"), "sound");
    } else {
        EXPECT_EQ(Below(outer),
                  (std::vector<std::string>{"In", "In/forged.txt", "In/sound.vxx", "chosen", "chosen/sound.txt"}));
        EXPECT_EQ(ReadAll(chosen + kSep + u"sound.txt"), "sound");
    }
    EXPECT_EQ(ListNames(drive.path()).size(), 2u) << "only the configuration and outer/ on the drive";
}

INSTANTIATE_TEST_SUITE_P(Ways, ForgedStoredName, ::testing::ValuesIn(AllCases()));

class DecryptPlanTest : public JobFixture {
protected:
    // A container `name.vxx` (so that nothing of its own is in the plain
    // file's way) holding `bytes` under the stored name `name`.
    platform::Path ContainerBesideItsName(const platform::Path& folder, const std::u16string& name,
                                          const std::string& bytes) {
        const platform::Path plain = folder + kSep + name;
        const platform::Path container = plain + u".vxx";
        SealedFile(plain, bytes);
        EXPECT_TRUE(platform::ReplaceAtomically(plain, container));
        return container;
    }
};

// A file already at the destination of a decryption that keeps its
// container, or of a copy: replaced only after the question is answered Yes.
struct OverwriteCase {
    const char* name;
    bool intoFolder;  // else a whole folder mirrored
    bool container;   // else a plain file copied
    int answer;
};

void PrintTo(const OverwriteCase& c, std::ostream* out) { *out << c.name; }

class ExistingDestination : public DecryptPlanTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ExistingDestination, IsReplacedOnlyOnYes) {
    const OverwriteCase& c = GetParam();
    const platform::Path in = drive / u"In";
    const platform::Path chosen = drive / u"chosen";
    ASSERT_TRUE(platform::CreateFolder(in));
    ASSERT_TRUE(platform::CreateFolder(chosen));
    platform::Path source = in + kSep + u"a.txt";
    if (c.container)
        source = ContainerBesideItsName(in, u"a.txt", "new bytes");
    else
        WriteAll(source, "new bytes");
    const std::string sourceBytes = ReadAll(source);
    const platform::Path existing = chosen + kSep + u"a.txt";
    WriteAll(existing, "the user's own file");
    prompt.Clear();
    prompt.Answer(c.answer);

    CDecryptJob job;
    DecryptPlan plan(job, PlainObserver());
    if (c.intoFolder)
        plan.AddInto(source, chosen);
    else
        ASSERT_TRUE(plan.AddFolder(in + kSep, chosen));
    EXPECT_NE(job.Run(), 2) << "cancelled";

    ASSERT_EQ(prompt.shown().size(), 1u) << "asked once, before anything is replaced";
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "The file " + Printable(existing) + " already exists.   Would you like to overwrite it?");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Confirmation Required");
    EXPECT_EQ(ReadAll(existing), c.answer == platform::kIdYes ? "new bytes" : "the user's own file");
    EXPECT_EQ(ReadAll(source), sourceBytes) << "the source stays as it was";
    EXPECT_EQ(plan.failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ExistingDestination,
    ::testing::Values(OverwriteCase{"container into a folder, Yes", true, true, platform::kIdYes},
                      OverwriteCase{"container into a folder, No", true, true, platform::kIdNo},
                      OverwriteCase{"plain file into a folder, Yes", true, false, platform::kIdYes},
                      OverwriteCase{"plain file into a folder, No", true, false, platform::kIdNo},
                      OverwriteCase{"container in a folder tree, Yes", false, true, platform::kIdYes},
                      OverwriteCase{"container in a folder tree, No", false, true, platform::kIdNo},
                      OverwriteCase{"plain file in a folder tree, Yes", false, false, platform::kIdYes},
                      OverwriteCase{"plain file in a folder tree, No", false, false, platform::kIdNo}));

// Two containers holding one stored name: the second plain file was written
// over the first, whose container was already gone when decrypted in place.
// The second is reported and kept, whatever the way.
class SharedStoredName : public DecryptPlanTest, public ::testing::WithParamInterface<Way> {};

TEST_P(SharedStoredName, KeepsTheSecondContainer) {
    FailureRecorder recorder;
    const platform::Path in = drive / u"In";
    const platform::Path chosen = drive / u"chosen";
    ASSERT_TRUE(platform::CreateFolder(in));
    ASSERT_TRUE(platform::CreateFolder(chosen));
    const platform::Path containers[] = {in + kSep + u"one.vxx", in + kSep + u"two.vxx"};
    const std::string bytes[] = {"first", "second"};
    for (int i = 0; i < 2; ++i) {
        SealedFile(in + kSep + u"a.txt", bytes[i]);
        ASSERT_TRUE(platform::ReplaceAtomically(in + kSep + u"a.txt", containers[i]));
    }
    prompt.Clear();

    CDecryptJob job;
    DecryptPlan plan(job, recorder);
    platform::Path plain = chosen + kSep + u"a.txt";
    switch (GetParam()) {
    case Way::kInPlace:
        plan.AddTreeInPlace(in);
        plain = in + kSep + u"a.txt";
        break;
    case Way::kInto:
        for (const platform::Path& container : containers) plan.AddInto(container, chosen);
        break;
    case Way::kFolder: ASSERT_TRUE(plan.AddFolder(in + kSep, chosen)); break;
    }
    ASSERT_EQ(job.items().size(), 1u);
    EXPECT_NE(job.Run(), 2) << "cancelled";

    EXPECT_TRUE(prompt.shown().empty()) << Printable(prompt.shown().front().text);
    ASSERT_EQ(recorder.failed.size(), 1u);
    EXPECT_NE(recorder.failed[0].find("another file of this command is decrypted to"), std::string::npos)
        << recorder.failed[0];
    EXPECT_EQ(plan.failures(), 1);
    const int decrypted = job.items()[0].source == containers[0] ? 0 : 1;
    EXPECT_EQ(ReadAll(plain), bytes[decrypted]);
    EXPECT_EQ(Decipher(containers[1 - decrypted]), bytes[1 - decrypted]) << "the other container is kept";
}

INSTANTIATE_TEST_SUITE_P(Ways, SharedStoredName, ::testing::Values(Way::kInPlace, Way::kInto, Way::kFolder));

// A copy that fails after Yes leaves the file it was to replace as it was,
// and is told with both paths.
class CopyFailures : public DecryptPlanTest {
protected:
    struct Recorder : PlanObserver {
        void CopyFailed(const platform::Path& from, const platform::Path& to, uint32_t) override {
            failed.push_back(Printable(from) + " -> " + Printable(to));
        }
        std::vector<std::string> failed;
    };
    void TearDown() override {
        platform::faults::Reset();
        DecryptPlanTest::TearDown();
    }
};

TEST_F(CopyFailures, KeepTheFileTheyWereToReplace) {
    const platform::Path chosen = drive / u"chosen";
    ASSERT_TRUE(platform::CreateFolder(chosen));
    WriteAll(drive / u"a.txt", "new bytes");
    const platform::Path existing = chosen + kSep + u"a.txt";
    WriteAll(existing, "the user's own file");
    prompt.Answer(platform::kIdYes);
    platform::faults::FailWritesUnder(chosen);

    CDecryptJob job;
    Recorder recorder;
    DecryptPlan plan(job, recorder);
    plan.AddInto(drive / u"a.txt", chosen);
    platform::faults::Reset();

    EXPECT_EQ(ReadAll(existing), "the user's own file");
    EXPECT_EQ(ListNames(chosen), std::vector<std::u16string>{u"a.txt"}) << "a partial copy is left behind";
    EXPECT_EQ(recorder.failed, std::vector<std::string>{Printable(drive / u"a.txt") + " -> " + Printable(existing)});
    EXPECT_EQ(plan.failures(), 1);
}

// A folder mirrored into its own parent is mirrored onto itself: each
// container's plain file lands beside it and the containers stay. A plain
// file is never copied onto itself (which would empty it), and a container
// whose plain file would take its own place is reported and kept.
TEST_F(DecryptPlanTest, AFolderMirroredIntoItsParentLandsBesideItsContainers) {
    const platform::Path docs = drive / u"Docs";
    ASSERT_TRUE(platform::CreateFolder(docs));
    const platform::Path beside = ContainerBesideItsName(docs, u"report.txt", "report");
    WriteAll(docs + kSep + u"plain.txt", "plain");
    const platform::Path ownName = docs + kSep + u"own.txt";
    const std::string ownNameBytes = SealedFile(ownName, "own");
    prompt.Clear();

    CDecryptJob job;
    DecryptPlan plan(job, PlainObserver());
    ASSERT_TRUE(plan.AddFolder(docs, drive.path())) << "the parent is refused";
    EXPECT_NE(job.Run(), 2) << "cancelled";

    EXPECT_TRUE(prompt.shown().empty()) << Printable(prompt.shown().front().text);
    EXPECT_EQ(ReadAll(docs + kSep + u"report.txt"), "report");
    EXPECT_EQ(Decipher(beside), "report") << "the container stays";
    EXPECT_EQ(ReadAll(docs + kSep + u"plain.txt"), "plain");
    EXPECT_EQ(ReadAll(ownName), ownNameBytes) << "a container replaced by its own plain file";
    EXPECT_EQ(plan.failures(), 1);
}

// Only the folder itself, however it is spelled, is no destination for it.
TEST_F(DecryptPlanTest, AFolderIsRefusedAsItsOwnDestination) {
    const platform::Path docs = drive / u"Docs";
    ASSERT_TRUE(platform::CreateFolder(docs));
    SealedFile(docs + kSep + u"a.txt", "a");
    for (const platform::Path& chosen : {docs, docs + kSep}) {
        prompt.Clear();
        CDecryptJob job;
        DecryptPlan plan(job, PlainObserver());
        EXPECT_FALSE(plan.AddFolder(docs, chosen));
        EXPECT_TRUE(job.items().empty());
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(Printable(prompt.shown()[0].caption), "Directory Error");
    }
}

TEST_F(JobFixture, CreateFoldersAboveMakesEveryMissingFolderButThePathItself) {
    const platform::Path file = drive / u"a" + kSep + u"b" + kSep + u"c" + kSep + u"file.txt";
    CreateFoldersAbove(file);
    EXPECT_TRUE(platform::IsFolder(drive / u"a" + kSep + u"b" + kSep + u"c"));
    EXPECT_FALSE(platform::FileExists(file));
    CreateFoldersAbove(file);  // existing folders are fine
    EXPECT_TRUE(platform::IsFolder(drive / u"a" + kSep + u"b" + kSep + u"c"));
}

}  // namespace
