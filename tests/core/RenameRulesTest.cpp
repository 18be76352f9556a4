/*
 * Checks the refusal text each rename rule returns, where an empty text means the change is
 * accepted, and checks the paths built on acceptance. It covers renaming a list item, renaming a
 * tree folder, the length of a typed folder path, and new folder names. The list cases share one
 * parameterized test, so cases that break two rules at once fix which rule is reported first.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "rules/RenameRules.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// This text and kTooLong differ only in their opening words. Which one comes back depends on the
// total path length, as the 255 to 260 unit cases below show.
constexpr char kTooLongForShell[] =
    "Illegal Name.  The file name, along with the length of all parent folders is too long.";
constexpr char kForbidden[] = "Illegal Filename.  Please try again with a new filename.";
constexpr char kLeadingDot[] = "Illegal Filename.  The filename may not start with a . ";
constexpr char kTooLong[] =
    "Illegal File Name.  The file name, along with the length of all parent folders is too long.";

// One list rename: a label, the folder, the new name typed for old.txt in that folder, and the
// refusal text expected.
struct ListCase {
    const char* what;
    std::u16string folder;
    std::u16string name;
    const char* refusal;  // "" when accepted
};

// Lets gtest print a failing parameter by its label instead of its bytes.
std::ostream& operator<<(std::ostream& out, const ListCase& c) { return out << c.what; }

class ListRename : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRename, RefusesWithTheFirstRuleBroken) {
    const ListCase& c = GetParam();
    platform::Path newPath;
    platform::Path oldPath;
    // The old item is passed as an absolute path inside the folder. Both sides are compared as
    // printable text, so a failure shows which refusal came back.
    EXPECT_EQ(Printable(ListRenameRefusal(c.folder, c.folder + u"old.txt", c.name, &newPath, &oldPath)), c.refusal);
    // The two output paths are checked only for accepted names.
    if (*c.refusal == '\0') {
        EXPECT_EQ(Printable(newPath), Printable(c.folder + c.name));
        EXPECT_EQ(Printable(oldPath), Printable(c.folder + u"old.txt")) << "an absolute item path stays itself";
    }
}

// This folder is 8 UTF-16 units long, so a name of n units makes a path of n + 8. For example, 246
// + 8 = 254.
const std::u16string kFolder = u"E:\\Docs\\";

INSTANTIATE_TEST_SUITE_P(
    Names, ListRename,
    ::testing::Values(ListCase{"plain name", kFolder, u"new name.txt", ""},
                      ListCase{"question mark", kFolder, u"why?.txt", kForbidden},
                      ListCase{"each forbidden character", kFolder, u"a/b", kForbidden},
                      ListCase{"backslash", kFolder, u"a\\b", kForbidden},
                      ListCase{"colon", kFolder, u"a:b", kForbidden}, ListCase{"star", kFolder, u"a*b", kForbidden},
                      ListCase{"quote", kFolder, u"a\"b", kForbidden}, ListCase{"less", kFolder, u"a<b", kForbidden},
                      ListCase{"greater", kFolder, u"a>b", kForbidden}, ListCase{"bar", kFolder, u"a|b", kForbidden},
                      ListCase{"leading dot", kFolder, u".profile", kLeadingDot},
                      ListCase{"inner dot", kFolder, u"a.b.c", ""},
                      // folder 8 + name 246 = 254: the longest accepted.
                      ListCase{"254 units", kFolder, std::u16string(246, u'n'), ""},
                      ListCase{"255 units", kFolder, std::u16string(247, u'n'), kTooLong},
                      ListCase{"259 units still append", kFolder, std::u16string(251, u'n'), kTooLong},
                      ListCase{"260 units do not append", kFolder, std::u16string(252, u'n'), kTooLongForShell},
                      // The append is checked before the characters.
                      ListCase{"too long and forbidden", kFolder, std::u16string(252, u'?'), kTooLongForShell}));

// A 241-unit path is accepted, while a 250-unit one is refused with a text that states both its
// length and the limit of 241.
TEST(FolderPathRefusal, NamesTheLengthAndTheLimit) {
    EXPECT_EQ(Printable(FolderPathRefusal(platform::Path(241, u'p'))), "");
    EXPECT_EQ(Printable(FolderPathRefusal(platform::Path(250, u'p'))),
              "The path you entered would be 250 characters long and that exceeds the limit of 241.  Please try "
              "again with a shorter name.");
}

TEST(TreeRename, RefusalsAndTheNewPath) {
    platform::Path newPath;
    EXPECT_EQ(Printable(TreeRenameRefusal(u"E:\\Docs\\Old", u"a|b", &newPath)),
              "Illegal Folder Name.  Please try again with a new folder name.");
    EXPECT_EQ(Printable(TreeRenameRefusal(u"E:\\Docs\\Old", u".config", &newPath)),
              "Illegal Folder Name.  The folder name may not start with a . ");
    // Parent "E:\Docs\" (8) + 230 = 238 is the longest accepted.
    ASSERT_EQ(Printable(TreeRenameRefusal(u"E:\\Docs\\Old", std::u16string(230, u'n'), &newPath)), "");
    EXPECT_EQ(newPath.size(), 238u);
    // 231 units makes a 239-unit path, one past the longest accepted.
    EXPECT_EQ(Printable(TreeRenameRefusal(u"E:\\Docs\\Old", std::u16string(231, u'n'), &newPath)),
              "Illegal Folder Name.  The folder name, along with the length of all parent folders is too long.");
    ASSERT_EQ(Printable(TreeRenameRefusal(u"E:\\Docs\\Old", u"New", &newPath)), "");
    EXPECT_EQ(Printable(newPath), "E:\\Docs\\New");
}

// Index 0 gives the bare name, and any other index follows it after a space. With the 10-unit name
// New Folder, a 256-unit parent fits and a 257-unit one does not.
TEST(NewFolder, NamesAndTheirLimit) {
    EXPECT_EQ(Printable(NewFolderName(0)), "New Folder");
    EXPECT_EQ(Printable(NewFolderName(1)), "New Folder 1");
    EXPECT_EQ(Printable(NewFolderName(9999)), "New Folder 9999");
    EXPECT_TRUE(NewFolderFits(platform::Path(256, u'f'), u"New Folder"));
    EXPECT_FALSE(NewFolderFits(platform::Path(257, u'f'), u"New Folder"));
}

}  // namespace
