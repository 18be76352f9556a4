// The delete command in the real main window: the question it asks, what it
// removes from the drive and how it keeps the folder tree in step.
#include <gtest/gtest.h>

#include "commands/DeleteCommand.h"
#include "tests/win32/CommandWindowFixture.h"

namespace {

// Each test works on the fixture's drive and main window. The two Delete helpers differ only in
// which control gets the focus, since the command takes its targets from the focused control: rows
// in the list, the current folder in the tree.
class DeleteCommandTest : public CommandWindowTest {
protected:
    void MakeFolder(const std::u16string& relative) {
        // A failed ASSERT inside this void helper returns only from the helper; the relative path
        // is printed with the failure.
        ASSERT_NE(CreateDirectoryW(platform::W(drive / relative), nullptr), 0) << Printable(relative);
    }
    void MakeReadOnly(const std::u16string& relative) {
        // SetFileAttributesW replaces the whole attribute set, so the entry ends with the
        // read-only flag alone.
        ASSERT_NE(SetFileAttributesW(platform::W(drive / relative), FILE_ATTRIBUTE_READONLY), 0);
    }
    void DeleteFromList() {
        // The focus is set first because it decides whether the list's selected rows or the tree's
        // current folder are deleted.
        SetFocus(g_fileList.hwnd());
        RunCommand(command::kDelete);
    }
    void DeleteFromTree() {
        SetFocus(g_dirTree.hwnd());
        RunCommand(command::kDelete);
    }
};

TEST_F(DeleteCommandTest, OneRowIsNamedByItsStoredNameOrItsPath) {
    // The container is listed as report.doc while on disk it is A1B2.vxx. The question must use
    // the listed name for it and the full path for a plain file.
    MakeContainer(u"report.doc", u"A1B2.vxx");
    WriteAll(drive / u"plain.txt", "plain");
    ShowFolder();

    Select({u"report.doc"});
    prompt.Answer(platform::kIdNo);
    DeleteFromList();
    EXPECT_TRUE(
        ShownOnce("Are you sure you would like to delete 'report.doc'?", "Delete Confirmation", platform::kMbYesNo));
    // Declining must leave the container's own file on the disk, not only its row.
    EXPECT_TRUE(Exists(drive / u"A1B2.vxx")) << "declined, yet removed";

    // Cleared so ShownOnce counts only the second question.
    prompt.Clear();
    Select({u"plain.txt"});
    prompt.Answer(platform::kIdYes);
    DeleteFromList();
    EXPECT_TRUE(ShownOnce("Are you sure you would like to delete '" + Printable(drive / u"plain.txt") + "'?",
                          "Delete Confirmation", platform::kMbYesNo));
    EXPECT_FALSE(Exists(drive / u"plain.txt"));
    EXPECT_TRUE(Exists(drive / u"A1B2.vxx"));
    // Both the list refresh timer and the busy flag are checked, so the command is seen to finish
    // after the removal.
    EXPECT_TRUE(TimerArmed(kTimerListRefresh)) << "the list is re-read after a delete";
    EXPECT_FALSE(IsCommandBusy());
}

TEST_F(DeleteCommandTest, SeveralRowsAreCountedAndFoldersGoWithEverythingInThem) {
    // Dot-named entries (.git, .profile) and a nested folder are placed inside Project, so the
    // recursive removal is seen to take them as well.
    MakeContainer(u"secret.txt", u"0123456789abcdef01234567.vxx");
    WriteAll(drive / u"notes.txt", "notes");
    MakeFolder(u"Project");
    MakeFolder(u"Project\\.git");
    WriteAll(drive / u"Project\\.git\\HEAD", "ref");
    MakeFolder(u"Project\\src");
    WriteAll(drive / u"Project\\src\\main.c", "int main;");
    WriteAll(drive / u"Project\\.profile", "x");
    ShowFolder();
    // Checked first so that the nullptr check after the delete proves the item was removed.
    ASSERT_NE(TreeItem(u"Project"), nullptr);

    Select({u"secret.txt", u"notes.txt", u"Project"});
    prompt.Answer(platform::kIdYes);
    DeleteFromList();
    EXPECT_TRUE(ShownOnce("Are you sure you would like to delete 3 items?", "Delete Confirmation", platform::kMbYesNo));
    // The whole drive listing is compared. The container's stored file, the plain file and the
    // folder must all be gone, leaving Vaultkeep.dat as the only entry.
    EXPECT_TRUE(ListNames(drive.path()) == std::vector<std::u16string>{u"Vaultkeep.dat"})
        << "left on the drive: " << ListNames(drive.path()).size() << " entries";
    EXPECT_EQ(TreeItem(u"Project"), nullptr) << "the deleted folder keeps its tree item";
    // With its folder's item gone, the caret falls back to the root item.
    EXPECT_EQ(Caret(), g_dirTree.rootItem());
}

TEST_F(DeleteCommandTest, TheRootOfTheDriveIsNeverDeleted) {
    WriteAll(drive / u"keep.txt", "keep");
    ShowFolder();
    // With the tree focused, and with no row selected in the list.
    for (bool fromTree : {true, false}) {
        prompt.Clear();
        // No row is selected, so a list delete falls back to the shown folder, here the drive
        // root. Both routes must give an OK-only error and no Yes/No question.
        Select({});
        fromTree ? DeleteFromTree() : DeleteFromList();
        EXPECT_TRUE(ShownOnce("You may not delete the root directory on the drive.", "Error", platform::kMbOk));
        EXPECT_TRUE(Exists(drive / u"keep.txt"));
        EXPECT_NE(g_dirTree.rootItem(), nullptr);
    }
}

TEST_F(DeleteCommandTest, TheCurrentFolderIsDeletedThroughTheTree) {
    MakeFolder(u"Docs");
    MakeFolder(u"Docs\\Old");
    WriteAll(drive / u"Docs\\a.txt", "a");
    WriteAll(drive / u"Docs\\Old\\b.txt", "b");
    WriteAll(drive / u"other.txt", "stays");
    ShowFolder(u"Docs");
    // The tree's question names the folder by its full path and warns about its contents.
    const std::string question =
        "Are you sure you want to delete the directory '" + Printable(drive / u"Docs") + "' and all of its contents?";

    prompt.Answer(platform::kIdNo);
    DeleteFromTree();
    EXPECT_TRUE(ShownOnce(question, "Delete Confirmation", platform::kMbYesNo));
    EXPECT_TRUE(Exists(drive / u"Docs\\Old\\b.txt"));
    // Declining keeps the caret on the folder.
    EXPECT_EQ(Caret(), TreeItem(u"Docs"));

    prompt.Clear();
    // A selected row does not count while the tree has the focus.
    Select({u"a.txt"});
    prompt.Answer(platform::kIdYes);
    DeleteFromTree();
    EXPECT_TRUE(ShownOnce(question, "Delete Confirmation", platform::kMbYesNo));
    EXPECT_FALSE(Exists(drive / u"Docs"));
    EXPECT_TRUE(Exists(drive / u"other.txt"));
    // Both the folder's item and its child folder's item leave the tree.
    EXPECT_EQ(TreeItem(u"Docs"), nullptr);
    EXPECT_EQ(TreeItem(u"Docs\\Old"), nullptr);
    EXPECT_EQ(Caret(), g_dirTree.rootItem());
    // After the deletion the explorer moves to the drive root.
    EXPECT_EQ(Printable(g_explorer.currentFolder), Printable(drive.path()));
}

TEST_F(DeleteCommandTest, ReadOnlyFilesGoOnlyWhenSelectedThemselves) {
    WriteAll(drive / u"locked.txt", "ro");
    MakeReadOnly(u"locked.txt");
    MakeFolder(u"Keep");
    WriteAll(drive / u"Keep\\inner.txt", "ro inside");
    MakeReadOnly(u"Keep\\inner.txt");
    WriteAll(drive / u"Keep\\loose.txt", "goes");
    WriteAll(drive / u"after.txt", "after");
    ShowFolder();

    Select({u"Keep", u"locked.txt", u"after.txt"});
    prompt.Answer(platform::kIdYes);
    DeleteFromList();
    // One Yes/No question comes first, then exactly one error box, which must name the folder.
    ASSERT_EQ(prompt.shown().size(), 2u);
    const ShownMessage& failure = prompt.shown()[1];
    EXPECT_EQ(Printable(failure.caption), "Delete Error");
    // The folder path followed by a period must appear in the text, along with the system's own
    // error message.
    EXPECT_NE(Printable(failure.text).find(Printable(drive / u"Keep") + "."), std::string::npos)
        << Printable(failure.text);
    EXPECT_NE(Printable(failure.text).find("Windows message: "), std::string::npos);

    // The read-only file inside stays while its writable sibling is removed, so the removal goes
    // on past the refusing file.
    EXPECT_TRUE(Exists(drive / u"Keep\\inner.txt"));
    EXPECT_FALSE(Exists(drive / u"Keep\\loose.txt"));
    EXPECT_FALSE(Exists(drive / u"locked.txt")) << "a selected read-only file is removed";
    EXPECT_FALSE(Exists(drive / u"after.txt")) << "the paths after a failure are still removed";
    // The folder is still on the drive, so the tree still shows it.
    EXPECT_NE(TreeItem(u"Keep"), nullptr);
}

TEST_F(DeleteCommandTest, ALinkToAFolderElsewhereIsRemovedWithoutFollowingIt) {
    // The link target lives outside the drive, so following the link would reach a file the
    // selection never named.
    TempDir elsewhere;
    WriteAll(elsewhere / u"precious.txt", "not part of the selection");
    MakeFolder(u"Docs");
    WriteAll(drive / u"Docs\\a.txt", "a");
    // Wine's CreateSymbolicLink answers success and makes nothing: only a
    // link that is there shows anything (the rule itself is tested natively).
    if (!CreateSymbolicLinkW(platform::W(drive / u"Docs\\link"), platform::W(elsewhere.path()),
                             SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        GetFileAttributesW(platform::W(drive / u"Docs\\link")) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no folder links on this system";
    ShowFolder();

    Select({u"Docs"});
    prompt.Answer(platform::kIdYes);
    DeleteFromList();
    EXPECT_FALSE(Exists(drive / u"Docs"));
    // The link itself goes with Docs, but the file behind it survives.
    EXPECT_TRUE(Exists(elsewhere / u"precious.txt"));
}

TEST_F(DeleteCommandTest, DeleteTreeTakesAFolderPatternOrAFile) {
    MakeFolder(u"A");
    MakeFolder(u"A\\B");
    WriteAll(drive / u"A\\B\\c.txt", "c");
    WriteAll(drive / u"A\\d.txt", "d");
    WriteAll(drive / u"e.txt", "e");
    ShowFolder();

    // A "*.*" pattern removes everything in A, including the subfolder B and its file, but leaves
    // A itself.
    DeleteTree(drive / u"A\\*.*");
    EXPECT_TRUE(ListNames(drive / u"A").empty()) << "the pattern empties the folder";
    EXPECT_TRUE(Exists(drive / u"A"));
    DeleteTree(drive / u"e.txt");
    EXPECT_FALSE(Exists(drive / u"e.txt"));
    // A path that does not exist is passed over without any message box.
    DeleteTree(drive / u"missing.txt");
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_FALSE(IsCommandBusy());
}

}  // namespace
