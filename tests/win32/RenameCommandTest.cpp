// Renames through the label editors of the real list and tree, container
// renames with and without scrambled names, and new folders.
#include <gtest/gtest.h>

#include "commands/CommandTable.h"
#include "commands/RenameCommand.h"
#include "engine/ScrambledName.h"
#include "res/resource.h"
#include "tests/win32/CommandWindowFixture.h"

namespace {

// The style every refusal and error dialog in these tests must carry: a single OK button, compared
// against the style each shown message recorded.
constexpr uint32_t kOk = platform::kMbOk;

// Renames here go through the real label editors of the list and tree, so each test exercises the
// same notification path a person's edit takes, not the rename code called directly.
class RenameCommandTest : public CommandWindowTest {
protected:
    void MakeFolder(const std::u16string& relative) {
        // A failed ASSERT in a helper returns only from the helper; the test goes on, so the
        // printed folder name is what explains the later failures.
        ASSERT_NE(CreateDirectoryW(platform::W(drive / relative), nullptr), 0) << Printable(relative);
    }

    // Types `text` over the row's label, as a person does, and ends the edit with `key`.
    void EditListLabel(const std::u16string& row, const std::u16string& text, WPARAM key = VK_RETURN) {
        const int index = Row(row);
        // Row gives -1 when no row shows that name; stopping here keeps ListView_EditLabel from
        // being asked to edit an index that matches nothing.
        ASSERT_NE(index, -1) << Printable(row);
        // The list must have the focus before it will open a label editor; without this
        // ListView_EditLabel can return null even for a valid row.
        SetFocus(g_fileList.hwnd());
        HWND edit = ListView_EditLabel(g_fileList.hwnd(), index);
        // A null handle means the control refused to start the edit, so there is nothing to type
        // into.
        ASSERT_NE(edit, nullptr) << "no label editing";
        FinishEdit(edit, text, key);
    }
    void EditTreeLabel(const std::u16string& folder, const std::u16string& text, WPARAM key = VK_RETURN) {
        // TreeItem finds the tree node showing this folder; null means the tree does not show it.
        HTREEITEM item = TreeItem(folder);
        ASSERT_NE(item, nullptr) << Printable(folder);
        SetFocus(g_dirTree.hwnd());
        HWND edit = TreeView_EditLabel(g_dirTree.hwnd(), item);
        ASSERT_NE(edit, nullptr) << "no label editing";
        FinishEdit(edit, text, key);
    }
    // The text is set in one step rather than typed key by key, then `key` ends the edit: Enter
    // accepts it and Escape discards it. PumpPending then runs whatever ending the edit queued,
    // including the rename and any dialog, before the checks.
    void FinishEdit(HWND edit, const std::u16string& text, WPARAM key) {
        SetWindowTextW(edit, platform::W(text));
        SendMessageW(edit, WM_KEYDOWN, key, 0);
        PumpPending();
        // The editor window being destroyed is the sign that the edit really ended; IsCommandBusy
        // being false means no part of the command is still waiting to run.
        EXPECT_FALSE(IsWindow(edit)) << "the edit did not end";
        EXPECT_FALSE(IsCommandBusy());
    }

    // The long-name cases subtract this path's length so that the folder path plus the new name
    // reaches an exact total.
    const platform::Path& Folder() const { return drive.path(); }
};

// ------------------------------------------------------------ in the list --

TEST_F(RenameCommandTest, RefusedListNamesLeaveTheFileAlone) {
    WriteAll(drive / u"a.txt", "a");
    WriteAll(drive / u"b.txt", "b");
    ShowFolder();
    struct Refusal {
        std::u16string name;
        const char* text;
    };
    // The long names are sized against the folder: with a 20-unit folder path the fourth name is
    // 235 units, giving 255 in all, and the fifth is 240, giving 260, and the two totals draw
    // differently worded messages.
    const Refusal refusals[] = {
        {u"why?.txt", "Illegal Filename.  Please try again with a new filename."},
        {u".profile", "Illegal Filename.  The filename may not start with a . "},
        {u"b.txt", "That name already exists."},
        {std::u16string(255 - Folder().size(), u'n'),
         "Illegal File Name.  The file name, along with the length of all parent folders is too long."},
        {std::u16string(260 - Folder().size(), u'n'),
         "Illegal Name.  The file name, along with the length of all parent folders is too long."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(Printable(refusal.name));
        // Cleared on each pass so ShownOnce counts only the dialog this refusal raised.
        prompt.Clear();
        EditListLabel(u"a.txt", refusal.name);
        EXPECT_TRUE(ShownOnce(refusal.text, "Rename Error", kOk));
        EXPECT_EQ(ReadAll(drive / u"a.txt"), "a");
        EXPECT_EQ(ReadAll(drive / u"b.txt"), "b");
        // Three entries are the two files plus Vaultkeep.dat, which the listing below shows is in
        // the folder; a fourth would mean the refused name was created anyway.
        EXPECT_EQ(ListNames(drive.path()).size(), 3u);
    }
}

TEST_F(RenameCommandTest, FilesAndFoldersAreRenamedOnDisk) {
    WriteAll(drive / u"Report.txt", "report");
    MakeFolder(u"Docs");
    WriteAll(drive / u"Docs\\inner.txt", "inner");
    ShowFolder();

    // Only the letter case differs, so no dialog appears and the listing still shows the old
    // spelling.
    EditListLabel(u"Report.txt", u"report.TXT");
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(ListNames(drive.path()) == (std::vector<std::u16string>{u"Docs", u"Report.txt", u"Vaultkeep.dat"}))
        << "a change of letter case alone is not carried out";

    // The row is still found as Report.txt because the case-only edit left the name as it was.
    EditListLabel(u"Report.txt", u"Summary.txt");
    EditListLabel(u"Docs", u"Papers");
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_EQ(ReadAll(drive / u"Summary.txt"), "report");
    // Reading the inner file through the new folder name shows the folder moved with its contents.
    EXPECT_EQ(ReadAll(drive / u"Papers\\inner.txt"), "inner");
    EXPECT_FALSE(Exists(drive / u"Report.txt"));
    EXPECT_FALSE(Exists(drive / u"Docs"));
}

// The system refuses the move (another program holds the file or folder
// open): the user is told which and why, and the item keeps its name.
struct HeldCase {
    // Printed by the operator below as the parameter's label in test output.
    const char* name;
    // Chooses a folder holding one file, or a plain file, as the item to hold open.
    bool folder;
};

std::ostream& operator<<(std::ostream& out, const HeldCase& c) { return out << c.name; }

// Runs IsReportedWithTheSystemsReason once for each HeldCase listed in the instantiation below.
class RenameRefused : public RenameCommandTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(RenameRefused, IsReportedWithTheSystemsReason) {
    const std::u16string oldName = GetParam().folder ? u"Docs" : u"report.txt";
    if (GetParam().folder) {
        MakeFolder(oldName);
        WriteAll(drive / u"Docs\\inner.txt", "inner");
    } else {
        WriteAll(drive / oldName, "report");
    }
    ShowFolder();
    // Shared for reading and writing but not for deletion, so a rename, which needs delete access,
    // is refused; FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    HANDLE held = CreateFileW(platform::W(drive / oldName), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EditListLabel(oldName, u"renamed");
    // Closed before any ASSERT can return early, so the handle never outlives a failing test.
    CloseHandle(held);
    ASSERT_TRUE(Exists(drive / oldName)) << "the move was not refused; the fault cannot be shown here";

    ASSERT_EQ(prompt.shown().size(), 1u) << "the refused move is not told";
    const ShownMessage& shown = prompt.shown()[0];
    EXPECT_EQ(Printable(shown.caption), "Rename Error");
    EXPECT_EQ(shown.style, kOk);
    const std::string text = Printable(shown.text);
    // rfind with a start of 0 only matches at position 0, so a result of 0 means the text begins
    // with this exact sentence.
    EXPECT_EQ(text.rfind("The file " + Printable(drive / oldName) + " could not be renamed to " +
                             Printable(drive / u"renamed") + ".\r\n\r\nWindows message: ",
                         0),
              0u)
        << text;
    // "Windows message: " is 17 units long, so the text must run past it: some reason from the
    // system follows the label.
    EXPECT_GT(text.size(), text.find("Windows message: ") + 17) << "the system's reason is missing";
    EXPECT_FALSE(Exists(drive / u"renamed"));
}

INSTANTIATE_TEST_SUITE_P(Items, RenameRefused,
                         ::testing::Values(HeldCase{"plain file", false}, HeldCase{"folder", true}));

TEST_F(RenameCommandTest, AFolderWhoseNewPathExceeds241UnitsIsRefused) {
    MakeFolder(u"Docs");
    ShowFolder();
    // Sized so the folder path plus the new name is exactly 250 units, the number the message is
    // expected to quote.
    EditListLabel(u"Docs", std::u16string(250 - Folder().size(), u'n'));
    EXPECT_TRUE(
        ShownOnce("The path you entered would be 250 characters long and that exceeds the limit of 241.  "
                  "Please try again with a shorter name.",
                  "Vaultkeep Rename Error", kOk));
    EXPECT_TRUE(Exists(drive / u"Docs"));

    prompt.Clear();
    // At exactly 241 units the same folder rename succeeds, so 241 is the largest length accepted.
    const std::u16string longest(241 - Folder().size(), u'n');
    EditListLabel(u"Docs", longest);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(Exists(drive / longest));
}

TEST_F(RenameCommandTest, EscapeChangesNothing) {
    WriteAll(drive / u"a.txt", "a");
    MakeFolder(u"Docs");
    ShowFolder();
    // Escape discards even a name that would be refused, so no validation dialog may appear for
    // either editor.
    EditListLabel(u"a.txt", u"why?.txt", VK_ESCAPE);
    EditTreeLabel(u"Docs", u"a|b", VK_ESCAPE);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(Exists(drive / u"a.txt"));
    EXPECT_TRUE(Exists(drive / u"Docs"));
}

// ------------------------------------------------------------- containers --

TEST_F(RenameCommandTest, AContainerTakesTheNewNameOnDiskAndInItsHeader) {
    MakeContainer(u"report.doc", u"report.doc");
    // Made read-only first, so the rename has to get past the attribute and the test can check it
    // is restored afterwards.
    SetFileAttributesW(platform::W(drive / u"report.doc"), FILE_ATTRIBUTE_READONLY);
    ShowFolder();
    EditListLabel(u"report.doc", u"summary.doc");
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_FALSE(Exists(drive / u"report.doc"));
    // StoredName reads the name kept inside the container's header, which has to follow the
    // rename.
    EXPECT_EQ(Printable(StoredName(drive / u"summary.doc")), "summary.doc");
    EXPECT_EQ(Decipher(drive / u"summary.doc"), "container payload");
    EXPECT_TRUE(GetFileAttributesW(platform::W(drive / u"summary.doc")) & FILE_ATTRIBUTE_READONLY)
        << "the attributes are put back";
    // The row shows the new name at once and stands for the moved file.
    const int row = Row(u"summary.doc");
    ASSERT_NE(row, -1);
    // The row's record must point at the moved file, not the old path, so later commands on that
    // row find it.
    EXPECT_EQ(Printable(g_fileList.ItemRecord(row)->entry.path), Printable(drive / u"summary.doc"));
}

TEST_F(RenameCommandTest, WithScrambledNamesTheDiskNameIsScrambledFromTheTypedName) {
    UseScrambledNames();
    const std::u16string oldDisk = ScrambledFileName(u"report.doc");
    MakeContainer(u"report.doc", oldDisk);
    ShowFolder();
    EditListLabel(u"report.doc", u"Budget 2024.xls");
    EXPECT_TRUE(prompt.shown().empty());
    // The expected disk name is scrambled from the typed name, and the typed name itself must
    // never appear on disk.
    const std::u16string newDisk = ScrambledFileName(u"Budget 2024.xls");
    EXPECT_FALSE(Exists(drive / oldDisk));
    EXPECT_EQ(Printable(StoredName(drive / newDisk)), "Budget 2024.xls");
    EXPECT_FALSE(Exists(drive / u"Budget 2024.xls"));
    // A list-refresh timer is expected to be left armed after the rename.
    EXPECT_TRUE(TimerArmed(kTimerListRefresh));
}

TEST_F(RenameCommandTest, WithScrambledNamesALetterCaseChangeMeetsItsOwnScrambledName) {
    UseScrambledNames();
    const std::u16string disk = ScrambledFileName(u"report.doc");
    MakeContainer(u"report.doc", disk);
    ShowFolder();
    // The test expects the upper-case name to scramble to a disk name that already exists, the
    // file's own, so it is refused as a duplicate.
    EditListLabel(u"report.doc", u"REPORT.doc");
    EXPECT_TRUE(ShownOnce("The filename you entered already exists.  Please remove it first.", "Rename error", kOk));
    EXPECT_EQ(Printable(StoredName(drive / disk)), "report.doc");
    // Archive alone is what the file carries once its attributes are put back after the refused
    // rename.
    EXPECT_EQ(GetFileAttributesW(platform::W(drive / disk)), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE))
        << "the attributes are put back";
}

TEST_F(RenameCommandTest, AContainerWhoseMoveFailsKeepsItsOldStoredName) {
    UseScrambledNames();
    const std::u16string disk = ScrambledFileName(u"report.doc");
    MakeContainer(u"report.doc", disk);
    ShowFolder();
    // Another program holds the file open and does not allow it to be moved.
    HANDLE held = CreateFileW(platform::W(drive / disk), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EditListLabel(u"report.doc", u"renamed.doc");
    CloseHandle(held);
    ASSERT_TRUE(Exists(drive / disk)) << "the move was not refused; the fault cannot be shown here";
    ASSERT_EQ(prompt.shown().size(), 1u) << "the refused move is not told";
    // The error names the scrambled disk path, not the typed name.
    EXPECT_NE(prompt.shown()[0].text.find(drive / disk), std::u16string::npos) << Printable(prompt.shown()[0].text);
    // The header must still hold the old name, matching the file that stayed where it was.
    EXPECT_EQ(Printable(StoredName(drive / disk)), "report.doc")
        << "the header names a file its disk name does not match";
    EXPECT_NE(Row(u"report.doc"), -1);
    EXPECT_EQ(Decipher(drive / disk), "container payload");
}

// -------------------------------------------------------------- in the tree --

TEST_F(RenameCommandTest, TreeFoldersAreRenamedThroughTheShellAndBecomeTheCurrentFolder) {
    MakeFolder(u"Docs");
    WriteAll(drive / u"Docs\\inner.txt", "inner");
    // Docs is made the current folder so the test can check the current folder follows the rename.
    ShowFolder(u"Docs");
    EditTreeLabel(u"Docs", u"Papers");
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_EQ(ReadAll(drive / u"Papers\\inner.txt"), "inner");
    EXPECT_EQ(Printable(g_explorer.currentFolder), Printable(drive / u"Papers\\"));
}

TEST_F(RenameCommandTest, RefusedTreeNamesLeaveTheFolderAlone) {
    MakeFolder(u"Docs");
    MakeFolder(u"Other");
    ShowFolder(u"Docs");
    struct Refusal {
        std::u16string name;
        const char* text;
    };
    const Refusal refusals[] = {
        {u"a|b", "Illegal Folder Name.  Please try again with a new folder name."},
        {u".config", "Illegal Folder Name.  The folder name may not start with a . "},
        {u"other", "A file or directory with that name already exists.  Please choose another name."},
        {std::u16string(239 - Folder().size(), u'n'),
         "Illegal Folder Name.  The folder name, along with the length of all parent folders is too long."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(Printable(refusal.name));
        prompt.Clear();
        EditTreeLabel(u"Docs", refusal.name);
        EXPECT_TRUE(ShownOnce(refusal.text, "Rename Error", kOk));
        EXPECT_TRUE(Exists(drive / u"Docs"));
        // After each refusal the current folder is still Docs, with its trailing backslash.
        EXPECT_EQ(Printable(g_explorer.currentFolder), Printable(drive / u"Docs\\"));
    }
}

TEST_F(RenameCommandTest, TheTreesRootCannotBeEdited) {
    ShowFolder();
    SetFocus(g_dirTree.hwnd());
    // The root refuses a label edit, so no handle comes back and no editor is left open.
    EXPECT_EQ(TreeView_EditLabel(g_dirTree.hwnd(), g_dirTree.rootItem()), nullptr);
    EXPECT_EQ(TreeView_GetEditControl(g_dirTree.hwnd()), nullptr);
}

TEST_F(RenameCommandTest, AFailedShellRenameIsNotWaitedForAndKeepsTheCurrentFolder) {
    MakeFolder(u"Docs");
    ShowFolder(u"Docs");
    // Removed behind the tree's back: the shell cannot rename it.
    ASSERT_NE(RemoveDirectoryW(platform::W(drive / u"Docs")), 0);
    EditTreeLabel(u"Docs", u"Papers");
    EXPECT_FALSE(Exists(drive / u"Papers"));
    EXPECT_EQ(Printable(g_explorer.currentFolder), Printable(drive / u"Docs\\"))
        << "the current folder names a folder that does not exist";
}

// ------------------------------------------------------- starting an edit --

TEST_F(RenameCommandTest, TheRenameCommandEditsTheSelectedRowOrElseTheSelectedFolder) {
    WriteAll(drive / u"a.txt", "a");
    WriteAll(drive / u"b.txt", "b");
    MakeFolder(u"Docs");
    ShowFolder();
    Select({u"b.txt"});
    // The same WM_COMMAND the menu sends, with b.txt selected, so it must open the editor on that
    // row.
    SendMessageW(window, WM_COMMAND, IDM_FILE_RENAME, 0);
    HWND edit = ListView_GetEditControl(g_fileList.hwnd());
    ASSERT_NE(edit, nullptr);
    FinishEdit(edit, u"c.txt", VK_RETURN);
    EXPECT_EQ(ReadAll(drive / u"c.txt"), "b");

    // The context menu's Rename edits the focused row.
    Refill();
    Select({u"a.txt"});
    EditFocusedItemLabel();
    edit = ListView_GetEditControl(g_fileList.hwnd());
    ASSERT_NE(edit, nullptr);
    FinishEdit(edit, u"d.txt", VK_RETURN);
    EXPECT_EQ(ReadAll(drive / u"d.txt"), "a");

    ShowFolder(u"Docs");
    // With no row selected the command falls back to the folder selected in the tree, Docs.
    Select({});
    RunCommand(command::kRename);
    edit = TreeView_GetEditControl(g_dirTree.hwnd());
    ASSERT_NE(edit, nullptr);
    FinishEdit(edit, u"Papers", VK_RETURN);
    EXPECT_TRUE(Exists(drive / u"Papers"));
    EXPECT_TRUE(prompt.shown().empty());
}

// -------------------------------------------------------------- new folder --

TEST_F(RenameCommandTest, NewFoldersAreNumberedFromOne) {
    ShowFolder();
    // Three folders made through the command table and a fourth through WM_COMMAND: the first is
    // unnumbered and the next three are numbered 1 to 3.
    for (int i = 0; i < 3; ++i) RunCommand(command::kCreateFolder);
    SendMessageW(window, WM_COMMAND, IDM_FILE_CREATE_FOLDER, 0);
    EXPECT_TRUE(ListNames(drive.path()) == (std::vector<std::u16string>{u"New Folder", u"New Folder 1", u"New Folder 2",
                                                                        u"New Folder 3", u"Vaultkeep.dat"}));
    EXPECT_TRUE(prompt.shown().empty());
    // The last folder must already have a row, so the list is re-read after each creation.
    EXPECT_NE(Row(u"New Folder 3"), -1) << "the list is re-read after the folder is made";
}

TEST_F(RenameCommandTest, ANewFolderTheSystemRefusesIsReported) {
    MakeFolder(u"Docs");
    ShowFolder(u"Docs");
    // Removed behind the window's back: nothing can be created in it.
    ASSERT_NE(RemoveDirectoryW(platform::W(drive / u"Docs")), 0);
    RunCommand(command::kCreateFolder);
    ASSERT_EQ(prompt.shown().size(), 1u) << "the refused folder is not told";
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep (Personal Edition)");
    EXPECT_EQ(Printable(prompt.shown()[0].text)
                  .rfind("The folder " + Printable(drive / u"Docs\\New Folder") +
                             " could not be created.\r\n\r\nWindows message: ",
                         0),
              0u)
        << Printable(prompt.shown()[0].text);
    EXPECT_FALSE(Exists(drive / u"Docs"));
}

TEST_F(RenameCommandTest, ANewFolderBeyondTheLengthLimitIsRefused) {
    ShowFolder();
    // Only the current-folder string is set: 257 units of path plus a backslash. No such folder
    // exists, yet the length message, not a system error, is expected.
    g_explorer.currentFolder = drive.path() + std::u16string(257 - drive.path().size(), u'x') + u"\\";
    CreateNewFolder();
    EXPECT_TRUE(ShownOnce("A new directory can not be created.  The maximum length of path name will exceeded.",
                          "Vaultkeep (Personal Edition)", kOk));
}

}  // namespace
