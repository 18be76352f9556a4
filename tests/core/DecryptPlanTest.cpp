// Decryption planning on a real drive folder: forged stored names are
// refused and nothing is written outside the destination, while the sound
// container beside a forged one is decrypted.
#include <gtest/gtest.h>

#include <algorithm>

#include "plan/DecryptPlan.h"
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

void PrintTo(const ForgedCase& c, std::ostream* out) {
    static const char* const kWays[] = {"into a folder", "in place", "a folder tree"};
    *out << kWays[static_cast<int>(c.way)] << ", stored name " << Printable(c.storedName);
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
    case Way::kFolder: ASSERT_TRUE(plan.AddFolder(in + kSep, chosen, in + kSep)); break;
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

TEST_F(JobFixture, CreateFoldersAboveMakesEveryMissingFolderButThePathItself) {
    const platform::Path file = drive / u"a" + kSep + u"b" + kSep + u"c" + kSep + u"file.txt";
    CreateFoldersAbove(file);
    EXPECT_TRUE(platform::IsFolder(drive / u"a" + kSep + u"b" + kSep + u"c"));
    EXPECT_FALSE(platform::FileExists(file));
    CreateFoldersAbove(file);  // existing folders are fine
    EXPECT_TRUE(platform::IsFolder(drive / u"a" + kSep + u"b" + kSep + u"c"));
}

}  // namespace
