// Dragging list items and tree folders in the real main window with the
// mouse messages a person's actions produce, and files dropped on the tree
// and the list by the system shell.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Faults.h"
#include "res/resource.h"
#include "tests/win32/ExplorerWindowFixture.h"
#include "tests/win32/OverwriteAnswers.h"

namespace {

using namespace explorertest;

// Converts a screen point to `window`'s client coordinates and packs it the way mouse messages
// carry it. The casts to int16_t keep points left of or above the client area: client x = -5
// travels as the low word 0xFFFB, which signed extraction turns back into -5.
LPARAM ClientParam(HWND window, POINT screen) {
    ScreenToClient(window, &screen);
    return MAKELPARAM(static_cast<int16_t>(screen.x), static_cast<int16_t>(screen.y));
}

// Repeated loads of one cursor resource return the same shared handle, so the result can be
// compared directly with GetCursor().
HCURSOR Cursor(WORD id) { return LoadCursorW(Instance(), MAKEINTRESOURCEW(id)); }

// The fixture folder holds a.txt, b.txt, Album (with inside.txt and the subfolder Deeper) and an
// empty Target. Tests drag these and check where their contents end up.
class DragTest : public ExplorerFolderTest {
protected:
    void SetUp() override {
        ExplorerFolderTest::SetUp();
        WriteAll(At(u"a.txt"), "alpha");
        WriteAll(At(u"b.txt"), "bravo");
        ASSERT_TRUE(MakeFolder(At(u"Album")));
        WriteAll(At(u"Album\\inside.txt"), "inside");
        ASSERT_TRUE(MakeFolder(At(u"Album\\Deeper")));
        ASSERT_TRUE(MakeFolder(At(u"Target")));
        // The window must show the new items before any test looks up the screen point of a list
        // or tree item.
        Reread();
        // Deeper and Target must be visible in the tree, because tree drags and drops need their
        // points.
        ASSERT_NE(TreeItem(At(u"Album\\Deeper")), nullptr);
        ASSERT_NE(TreeItem(At(u"Target")), nullptr);
    }
    void TearDown() override {
        // Fault settings such as SetFreeBytes would otherwise carry over into the next test.
        platform::faults::Reset();
        ExplorerFolderTest::TearDown();
    }

    // Button down on the item, then a move far enough for the list to start a drag.
    void PressAndPullListItem(const std::u16string& name) {
        HWND list = g_fileList.hwnd();
        POINT start = ListItemPoint(name);
        // The real cursor is moved as well, so code that reads the cursor position agrees with the
        // coordinates in the message.
        SetCursorPos(start.x, start.y);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, ClientParam(list, start));
        // Twelve pixels down and right of the press.
        POINT pulled{start.x + 12, start.y + 12};
        SetCursorPos(pulled.x, pulled.y);
        SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, ClientParam(list, pulled));
    }
    // The tree follows the pointer itself while the button is down: the move
    // that starts the drag is already waiting when the button goes down.
    void PressAndPullTreeItem(const platform::Path& path) {
        HWND tree = g_dirTree.hwnd();
        POINT start = TreeItemPoint(path);
        POINT pulled{start.x + 30, start.y + 30};
        SetCursorPos(start.x, start.y);
        // The move is posted rather than sent, so it is already queued before the button-down is
        // sent. Sending it first would deliver it while no button was down, and no drag would
        // start.
        PostMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, ClientParam(tree, pulled));
        SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, ClientParam(tree, start));
    }
    // The main window holds the capture: every move and the release go to it.
    void MoveTo(POINT screen) {
        SetCursorPos(screen.x, screen.y);
        // Coordinates are relative to the main window's client area, not to the control under the
        // pointer.
        SendMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, ClientParam(window_, screen));
    }
    void ReleaseAt(POINT screen) {
        MoveTo(screen);
        // The move comes first, so the drop target is picked by the same path a real pointer
        // takes. wParam is 0 because the button is no longer down.
        SendMessageW(window_, WM_LBUTTONUP, 0, ClientParam(window_, screen));
    }
    // Tests use this to check that neither the list nor the tree is left in a drag.
    bool Dragging() const { return g_fileList.dragging || g_dirTree.dragging(); }
    bool DropHighlighted(const std::u16string& name) const {
        // Reads the drop highlight of the list item found by name.
        return ListView_GetItemState(g_fileList.hwnd(), ListIndex(name), LVIS_DROPHILITED) != 0;
    }
    // KillTimer returns nonzero only if the timer existed, so this check also removes the timer. A
    // second call returns false.
    bool TimerArmed(UINT_PTR id) const { return KillTimer(window_, id) != 0; }
};

// The first name in `selection` is the item pressed. `cursor` is the resource id expected while
// that selection is dragged.
struct CursorCase {
    const char* name;
    std::vector<std::u16string> selection;
    WORD cursor;
};

// Lets gtest print the case's name in test names and failures instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CursorCase& c) { return out << c.name; }

class ListDragOntoTreeFolder : public DragTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(ListDragOntoTreeFolder, ShowsTheSelectionsCursorAndMovesItThere) {
    const CursorCase& c = GetParam();
    Select(c.selection);
    // The press lands on the first selected item, and the whole selection goes with it.
    PressAndPullListItem(c.selection.front());
    ASSERT_TRUE(g_fileList.dragging) << "the list did not start a drag";
    // The cursor tells apart files only, folders only and a mixed selection.
    EXPECT_EQ(GetCursor(), Cursor(c.cursor));
    // During the drag the main window, not the list, receives the pointer's messages.
    EXPECT_EQ(GetCapture(), window_);

    // Dropped on a tree folder that is not shown in the list.
    ReleaseAt(TreeItemPoint(At(u"Target")));

    // Each selected item must have moved, not been copied: it is present in Target and gone from
    // its old place.
    for (const std::u16string& name : c.selection) {
        EXPECT_TRUE(Exists(At(u"Target\\" + name))) << Printable(name);
        EXPECT_FALSE(Exists(At(name))) << Printable(name);
    }
    EXPECT_FALSE(Dragging());
    EXPECT_NE(GetCapture(), window_);
    // After a completed drop the repaint timer must be armed.
    EXPECT_TRUE(TimerArmed(kTimerRepaint));
}

INSTANTIATE_TEST_SUITE_P(Selections, ListDragOntoTreeFolder,
                         ::testing::Values(  // Wine's shell refuses to move several plain files in one operation
                                             // (Windows' does not): one file stands for them.
                             CursorCase{"files only", {u"a.txt"}, IDC_CURSOR_DRAG_FILES},
                             CursorCase{"folders only", {u"Album"}, IDC_CURSOR_DRAG_FOLDERS},
                             CursorCase{"files and folders", {u"Album", u"a.txt"}, IDC_CURSOR_DRAG_BOTH}));

// The selection holds a file and a folder, and the drop target is a folder item in the list
// itself.
TEST_F(DragTest, ListDragOntoAListFolderHighlightsItAndMovesThere) {
    Select({u"a.txt", u"Album"});
    PressAndPullListItem(u"a.txt");
    ASSERT_TRUE(g_fileList.dragging);
    // Hovering over a folder item in the list marks it as the drop target.
    MoveTo(ListItemPoint(u"Target"));
    EXPECT_TRUE(DropHighlighted(u"Target"));
    // Moving on to another folder takes the highlight with it.
    MoveTo(ListItemPoint(u"Album"));
    EXPECT_TRUE(DropHighlighted(u"Album"));
    EXPECT_FALSE(DropHighlighted(u"Target"));
    // ReleaseAt moves back over Target first, so the drop goes there and not to Album, which held
    // the last highlight.
    ReleaseAt(ListItemPoint(u"Target"));

    // The file keeps its contents and the folder arrives with its contents. b.txt was not selected
    // and stays.
    EXPECT_EQ(ReadAll(At(u"Target\\a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    EXPECT_FALSE(Exists(At(u"a.txt")));
    EXPECT_EQ(ReadAll(At(u"b.txt")), "bravo");
    EXPECT_FALSE(Dragging());
}

// A file of the same name in the folder dropped on is the user's: the move
// replaces it only on Yes, and the other dragged items move either way.
class ListDragOver : public DragTest, public ::testing::WithParamInterface<int> {};

// The test parameter is the answer given to the overwrite question: IDOK for Yes, IDCANCEL for No.
TEST_P(ListDragOver, AFileOfTheSameNameIsReplacedOnlyOnYes) {
    // Target already holds a different file named a.txt.
    WriteAll(At(u"Target\\a.txt"), "the user's own");
    Select({u"a.txt", u"Album"});
    PressAndPullListItem(u"a.txt");
    ASSERT_TRUE(g_fileList.dragging);
    {
        // The scripted answer applies only inside this scope. Its texts record each question
        // asked.
        OverwriteAnswers answers({{GetParam()}});
        ReleaseAt(ListItemPoint(u"Target"));
        // Only one question is expected, because Album meets no conflict in Target.
        ASSERT_EQ(answers.texts.size(), 1u) << "replaced without asking";
    }
    const bool yes = GetParam() == IDOK;
    EXPECT_EQ(ReadAll(At(u"Target\\a.txt")), yes ? "alpha" : "the user's own");
    // On No, a.txt neither replaces the existing file nor leaves its source folder.
    EXPECT_EQ(Exists(At(u"a.txt")), !yes);
    // The folder moves whatever the answer.
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    EXPECT_FALSE(Dragging());
}

INSTANTIATE_TEST_SUITE_P(Answers, ListDragOver, ::testing::Values(IDOK, IDCANCEL));

struct CancelCase {
    const char* name;
    // The three places to release where no folder is under the pointer.
    enum Where { kPlainFile, kEmptyList, kOutsideTheWindow } where;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) { return out << c.name; }

class ListDragCancel : public DragTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ListDragCancel, ReleasedOverNoFolderMovesNothing) {
    Select({u"a.txt", u"Album"});
    PressAndPullListItem(u"a.txt");
    ASSERT_TRUE(g_fileList.dragging);
    RECT main{};
    GetWindowRect(window_, &main);
    // Picks the release point: over the file b.txt, over empty list space, or 5 pixels beyond the
    // main window's bottom-right corner.
    const POINT where = GetParam().where == CancelCase::kPlainFile   ? ListItemPoint(u"b.txt")
                        : GetParam().where == CancelCase::kEmptyList ? ListEmptyPoint()
                                                                     : POINT{main.right + 5, main.bottom + 5};
    MoveTo(where);
    // Files are no drop targets.
    EXPECT_FALSE(DropHighlighted(u"b.txt"));
    ReleaseAt(where);

    EXPECT_EQ(ReadAll(At(u"a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Album\\inside.txt")), "inside");
    // Nothing may have arrived in Target.
    EXPECT_EQ(ListNames(At(u"Target")).size(), 0u);
    EXPECT_FALSE(Dragging());
    EXPECT_NE(GetCapture(), window_);
}

INSTANTIATE_TEST_SUITE_P(Places, ListDragCancel,
                         ::testing::Values(CancelCase{"plain file", CancelCase::kPlainFile},
                                           CancelCase{"empty list space", CancelCase::kEmptyList},
                                           CancelCase{"outside the window", CancelCase::kOutsideTheWindow}));

// A button-up delivered to the list itself, rather than to the main window, still ends the list's
// drag. Nothing moves even though it lies over Target.
TEST_F(DragTest, ReleaseOnTheListItselfEndsTheDragWithoutMoving) {
    Select({u"a.txt"});
    PressAndPullListItem(u"a.txt");
    ASSERT_TRUE(g_fileList.dragging);
    // Sent directly to the list, in list client coordinates.
    SendMessageW(g_fileList.hwnd(), WM_LBUTTONUP, 0, ClientParam(g_fileList.hwnd(), ListItemPoint(u"Target")));
    EXPECT_FALSE(g_fileList.dragging);
    EXPECT_TRUE(Exists(At(u"a.txt")));
}

// While BusyScope marks a command as running, mouse messages return 1 and leave the drag
// untouched. Once the scope ends, the same drag can still finish.
TEST_F(DragTest, MovesWaitWhileACommandRuns) {
    Select({u"a.txt"});
    PressAndPullListItem(u"a.txt");
    ASSERT_TRUE(g_fileList.dragging);
    const POINT target = TreeItemPoint(At(u"Target"));
    SetCursorPos(target.x, target.y);
    {
        BusyScope busy(false, u"Processing Command");
        // Even a move without the button, which would otherwise drop.
        EXPECT_EQ(SendMessageW(window_, WM_MOUSEMOVE, 0, ClientParam(window_, target)), 1);
        EXPECT_EQ(SendMessageW(window_, WM_LBUTTONUP, 0, ClientParam(window_, target)), 1);
    }
    // The drag survives the busy period, and nothing has moved yet.
    EXPECT_TRUE(g_fileList.dragging);
    EXPECT_TRUE(Exists(At(u"a.txt")));
    // The real release after the busy period still drops onto Target.
    ReleaseAt(target);
    EXPECT_TRUE(Exists(At(u"Target\\a.txt")));
}

// Dragging a tree folder starts with no list selection at all.
TEST_F(DragTest, TreeFolderOntoAnotherTreeFolderMovesItWhole) {
    PressAndPullTreeItem(At(u"Album"));
    ASSERT_TRUE(g_dirTree.dragging()) << "the tree did not start a drag";
    EXPECT_EQ(GetCursor(), Cursor(IDC_CURSOR_DRAG_FOLDERS));
    EXPECT_EQ(GetCapture(), window_);
    ReleaseAt(TreeItemPoint(At(u"Target")));

    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    // The subfolder comes along: the whole subtree moves.
    EXPECT_TRUE(Exists(At(u"Target\\Album\\Deeper")));
    EXPECT_FALSE(Exists(At(u"Album")));
    EXPECT_FALSE(Dragging());
}

TEST_F(DragTest, TreeFolderOntoAListFolderMovesItThere) {
    PressAndPullTreeItem(At(u"Album"));
    ASSERT_TRUE(g_dirTree.dragging());
    ReleaseAt(ListItemPoint(u"Target"));
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    EXPECT_FALSE(Exists(At(u"Album")));
}

// Target is opened first, so the list shows Target and its empty space stands for Target.
TEST_F(DragTest, TreeFolderOntoTheListsEmptySpaceMovesItIntoTheCurrentFolder) {
    ASSERT_TRUE(Open(At(u"Target")));
    PressAndPullTreeItem(At(u"Album"));
    ASSERT_TRUE(g_dirTree.dragging());
    ReleaseAt(ListEmptyPoint());
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    EXPECT_FALSE(Exists(At(u"Album")));
}

// The shell refuses these; whatever it says, every file stays where it was.
TEST_F(DragTest, FolderOntoItselfOrItsOwnSubFolderLosesNothing) {
    // Dragged onto its own subfolder in the tree.
    PressAndPullTreeItem(At(u"Album"));
    ReleaseAt(TreeItemPoint(At(u"Album\\Deeper")));
    // Dragged onto itself in the tree.
    PressAndPullTreeItem(At(u"Album"));
    ReleaseAt(TreeItemPoint(At(u"Album")));
    Select({u"Album"});
    // Dragged onto itself in the list.
    PressAndPullListItem(u"Album");
    ReleaseAt(ListItemPoint(u"Album"));

    EXPECT_EQ(ReadAll(At(u"Album\\inside.txt")), "inside");
    EXPECT_TRUE(Exists(At(u"Album\\Deeper")));
    // No nested copy of Album inside its own subfolder was created.
    EXPECT_FALSE(Exists(At(u"Album\\Deeper\\Album")));
    EXPECT_FALSE(Dragging());
}

// folder_ is the folder both files already live in.
TEST_F(DragTest, FilesOntoTheFolderTheyAreInLoseNothing) {
    Select({u"a.txt", u"b.txt"});
    PressAndPullListItem(u"a.txt");
    ReleaseAt(TreeItemPoint(folder_));
    EXPECT_EQ(ReadAll(At(u"a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"b.txt")), "bravo");
}

// The tree's root item must not start a drag.
TEST_F(DragTest, TheDrivesRootFolderCannotBeDragged) {
    const platform::Path root = g_dirTree.ItemPath(g_dirTree.rootItem());
    PressAndPullTreeItem(root);
    EXPECT_FALSE(g_dirTree.dragging());
    // Because no drag started, the main window never took the capture, and the folder is
    // untouched.
    EXPECT_NE(GetCapture(), window_);
    EXPECT_TRUE(Exists(folder_));
}

// A drag released outside the window is cancelled.
TEST_F(DragTest, CancelledTreeDragLeavesNothingForALaterRelease) {
    PressAndPullTreeItem(At(u"Album"));
    ASSERT_TRUE(g_dirTree.dragging());
    RECT main{};
    GetWindowRect(window_, &main);
    ReleaseAt(POINT{main.right + 5, main.bottom + 5});
    EXPECT_FALSE(g_dirTree.dragging());
    // A later click over a folder is only a click.
    const POINT target = TreeItemPoint(At(u"Target"));
    // A lone button-up with no press before it must not finish the cancelled drag.
    SendMessageW(window_, WM_LBUTTONUP, 0, ClientParam(window_, target));
    EXPECT_TRUE(Exists(At(u"Album\\inside.txt")));
    EXPECT_FALSE(Exists(At(u"Target\\Album")));
}

// Target is passed over on the way, but the release happens away from any folder.
TEST_F(DragTest, TreeDragReleasedAwayFromTheTreeForgetsTheFolderItPassed) {
    PressAndPullTreeItem(At(u"Album"));
    ASSERT_TRUE(g_dirTree.dragging());
    MoveTo(TreeItemPoint(At(u"Target")));
    // Up over the toolbar, where no folder is shown as the target.
    RECT toolbar{};
    GetWindowRect(g_explorer.toolbar.window, &toolbar);
    // Released at the centre of the toolbar.
    ReleaseAt(POINT{(toolbar.left + toolbar.right) / 2, (toolbar.top + toolbar.bottom) / 2});
    EXPECT_TRUE(Exists(At(u"Album\\inside.txt")));
    EXPECT_FALSE(Exists(At(u"Target\\Album")));
    EXPECT_FALSE(Dragging());
}

// A completed list drag onto Target must not leave Target behind as the target of the next,
// unrelated tree drag.
TEST_F(DragTest, TreeDragIgnoresTheListFolderOfAnEarlierDrag) {
    Select({u"a.txt"});
    PressAndPullListItem(u"a.txt");
    ReleaseAt(ListItemPoint(u"Target"));
    ASSERT_TRUE(Exists(At(u"Target\\a.txt")));
    // Released straight away, over the dragged folder itself.
    PressAndPullTreeItem(At(u"Album"));
    ASSERT_TRUE(g_dirTree.dragging());
    // Released at once without a move, so no move in this drag ever chose a target.
    SendMessageW(window_, WM_LBUTTONUP, 0, ClientParam(window_, TreeItemPoint(At(u"Album"))));
    EXPECT_TRUE(Exists(At(u"Album\\inside.txt")));
    EXPECT_FALSE(Exists(At(u"Target\\Album")));
}

// ------------------------------------------------------ files from the shell --

// The block the shell hands over with WM_DROPFILES; the receiver frees it.
HDROP DropBlock(const std::vector<std::u16string>& paths, POINT clientPoint) {
    std::u16string names;
    for (const std::u16string& path : paths) names += path + u'\0';
    names += u'\0';
    // GMEM_ZEROINIT leaves fNC at FALSE, so `pt` is read as a client-area point.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * sizeof(char16_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // The names begin right after the header.
    header->pFiles = sizeof(DROPFILES);
    header->pt = clientPoint;
    // Marks the names as wide characters.
    header->fWide = TRUE;
    // `header + 1` is the first byte past the header, at the offset stored in pFiles.
    std::memcpy(header + 1, names.data(), names.size() * sizeof(char16_t));
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

class ShellDropTest : public DragTest {
protected:
    // The dropped items live in a separate folder, outside the one the window shows: a file, and a
    // folder holding a file.
    void SetUp() override {
        DragTest::SetUp();
        WriteAll(elsewhere_ / u"letter.txt", "dear");
        ASSERT_TRUE(MakeFolder(elsewhere_ / u"Holiday"));
        WriteAll(elsewhere_ / u"Holiday\\beach.jpg", "sand");
    }
    // The point is converted to client coordinates of the window receiving the drop, which is what
    // DROPFILES expects. Both items are dropped each time.
    void Drop(HWND window, POINT screen) {
        ScreenToClient(window, &screen);
        SendMessageW(window, WM_DROPFILES,
                     reinterpret_cast<WPARAM>(DropBlock({elsewhere_ / u"letter.txt", elsewhere_ / u"Holiday"}, screen)),
                     0);
    }
    // The source folder for shell drops, kept apart from the test's own folder.
    TempDir elsewhere_;
};

struct DropCase {
    const char* name;
    enum Where { kTreeFolder, kListFolder, kListFile, kEmptyList } where;
    // An empty landsIn means the test folder itself: a drop on a file or on empty space copies
    // into the folder the list shows.
    const char16_t* landsIn;  // relative to the test's folder; empty for the folder itself
};

std::ostream& operator<<(std::ostream& out, const DropCase& c) { return out << c.name; }

class ShellDrop : public ShellDropTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ShellDrop, CopiesTheFilesAsTheyAreIntoTheFolderUnderThePointer) {
    const DropCase& c = GetParam();
    switch (c.where) {
    case DropCase::kTreeFolder: Drop(g_dirTree.hwnd(), TreeItemPoint(At(u"Album\\Deeper"))); break;
    case DropCase::kListFolder: Drop(g_fileList.hwnd(), ListItemPoint(u"Target")); break;
    case DropCase::kListFile: Drop(g_fileList.hwnd(), ListItemPoint(u"b.txt")); break;
    case DropCase::kEmptyList: Drop(g_fileList.hwnd(), ListEmptyPoint()); break;
    }
    // The trailing backslash lets plain names be appended directly.
    const platform::Path folder = *c.landsIn ? At(c.landsIn) + u"\\" : folder_ + u"\\";
    // Plain bytes: nothing is encrypted on the way in.
    EXPECT_EQ(ReadAll(folder + u"letter.txt"), "dear");
    EXPECT_EQ(ReadAll(folder + u"Holiday\\beach.jpg"), "sand");
    // The source is unchanged: a shell drop copies and does not move.
    EXPECT_EQ(ReadAll(elsewhere_ / u"letter.txt"), "dear");
    // A successful drop shows no message.
    EXPECT_TRUE(prompt_.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Places, ShellDrop,
                         ::testing::Values(DropCase{"tree folder", DropCase::kTreeFolder, u"Album\\Deeper"},
                                           DropCase{"list folder", DropCase::kListFolder, u"Target"},
                                           DropCase{"list file", DropCase::kListFile, u""},
                                           DropCase{"empty list space", DropCase::kEmptyList, u""}));

// Files from outside meet a file of their name in the folder: it is the
// user's and is replaced only on Yes; the other dropped items come across.
class ShellDropOver : public ShellDropTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShellDropOver, AFileOfTheSameNameIsReplacedOnlyOnYes) {
    // The list shows the test folder, so dropping on empty list space lands here and meets this
    // file.
    WriteAll(At(u"letter.txt"), "the user's own letter");
    {
        OverwriteAnswers answers({{GetParam()}});
        Drop(g_fileList.hwnd(), ListEmptyPoint());
        ASSERT_EQ(answers.texts.size(), 1u) << "replaced without asking";
        // The exact wording of the question, spaces included.
        EXPECT_EQ(Printable(answers.texts[0]),
                  "The file " + Printable(At(u"letter.txt")) + " already exists.   Would you like to overwrite it?");
    }
    EXPECT_EQ(ReadAll(At(u"letter.txt")), GetParam() == IDOK ? "dear" : "the user's own letter");
    // The folder is copied whatever the answer.
    EXPECT_EQ(ReadAll(At(u"Holiday\\beach.jpg")), "sand");
    EXPECT_EQ(ReadAll(elsewhere_ / u"letter.txt"), "dear");
    EXPECT_TRUE(prompt_.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ShellDropOver, ::testing::Values(IDOK, IDCANCEL));

// A drop below the tree's last item must copy nothing anywhere.
TEST_F(ShellDropTest, DropOnTheTreesEmptySpaceCopiesNothing) {
    RECT client{};
    GetClientRect(g_dirTree.hwnd(), &client);
    // 5 pixels above the bottom of the tree's client area, centred horizontally, converted to
    // screen coordinates because Drop expects a screen point.
    POINT below{client.right / 2, client.bottom - 5};
    ClientToScreen(g_dirTree.hwnd(), &below);
    Drop(g_dirTree.hwnd(), below);
    EXPECT_FALSE(Exists(At(u"letter.txt")));
    // Nor does it land in the drive's root.
    EXPECT_FALSE(Exists(Drive() / u"letter.txt"));
}

// Free space is reported as only 2 bytes.
TEST_F(ShellDropTest, FileTooLargeForTheFreeSpaceIsReportedAndNotCopied) {
    platform::faults::SetFreeBytes(2);
    Drop(g_fileList.hwnd(), ListEmptyPoint());
    ASSERT_EQ(prompt_.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt_.shown()[0].caption), "Copy Error");
    // The error is owned by the main window.
    EXPECT_EQ(prompt_.shown()[0].owner, static_cast<platform::WindowRef>(window_));
    EXPECT_FALSE(Exists(At(u"letter.txt")));
    // The folder itself takes no room and still comes across.
    EXPECT_EQ(ReadAll(At(u"Holiday\\beach.jpg")), "sand");
}

}  // namespace
