// The folder tree as a real tree-view control over a temporary folder that
// stands for the drive root, filled by the rescan thread and kept in step by
// the change watcher.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/EncryptJob.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/ScanThreads.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "rules/ListTexts.h"
#include "tests/support/TempDir.h"
#include "tests/win32/HostWindow.h"
#include "tests/win32/PumpMessages.h"
#include "win/UiMailbox.h"

namespace {

// Renames as another program would. The program's own scans may hold a folder
// open for a moment, which makes a rename fail; a person would simply retry.
bool MoveAsAnotherProgram(const platform::Path& from, const platform::Path& to) {
    // Up to 50 tries 50 ms apart, so the rename gets about two and a half seconds before this
    // gives up and returns false.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (MoveFileW(platform::W(from), platform::W(to))) return true;
        Sleep(50);
    }
    return false;
}

// ---------------------------------------------------------------- helpers --

constexpr wchar_t kHostClass[] = L"DirTreeTestHost";

// Every item the control reported deleted, as often as it did.
std::map<HTREEITEM, int> g_deletions;

// Routes every WM_NOTIFY: notices from the file list go to the list, and all others go to the
// folder tree. Deletion notices are counted before the tree's own handler sees them, so the count
// covers every item the control reports removed.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == g_fileList.hwnd()) return g_fileList.OnNotify(header);
        // Counts are keyed by the item's handle, so an item reported deleted twice shows as 2,
        // which the rescan and watcher tests check.
        if (header->code == TVN_DELETEITEMW) ++g_deletions[reinterpret_cast<NMTREEVIEWW*>(lParam)->itemOld.hItem];
        return g_dirTree.OnNotify(header);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The main window stand-in with a status bar and the tree, shared by every
// test: under Wine, destroying an active top-level window stalls.
HWND Host() {
    // A function-local static, so the window, status bar and tree are built on the first call only
    // and every later test reuses them. The mailbox is opened and the tree created before the
    // pump, so whatever creation queued is handled before the first test runs.
    static HWND host = [] {
        HWND window = MakeHostWindow(kHostClass, &HostProc, L"Folder tree", 20, 20, 1000, 700);
        g_explorer.instance = Instance();
        g_explorer.mainWindow = window;
        g_explorer.statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready.", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                               window, nullptr, Instance(), nullptr);
        SetForegroundWindow(window);
        // The stand-in opens the mailbox as the main window would.
        UiThreadMailbox().Open(window);
        g_dirTree.Create(window);
        PumpPending();
        return window;
    }();
    return host;
}

std::string Narrow(const std::u16string& text) { return platform::ToUtf8(text); }

// CreateDirectoryW fails if the folder exists or its parent does not, so callers list parents
// before their children.
bool MakeFolder(const platform::Path& path) { return CreateDirectoryW(platform::W(path), nullptr) != FALSE; }
// Retried for the same reason as MoveAsAnotherProgram.
bool RemoveFolder(const platform::Path& path) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (RemoveDirectoryW(platform::W(path))) return true;
        Sleep(50);
    }
    return false;
}

// Returns null when no item stands in that relation; with a null item and TVGN_CARET it yields the
// selected item.
HTREEITEM Next(HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(g_dirTree.hwnd(), TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The buffer is zeroed first, so a failed TVM_GETITEMW gives an empty label rather than garbage.
std::u16string Label(HTREEITEM item) {
    wchar_t text[280] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 280;
    SendMessageW(g_dirTree.hwnd(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

HTREEITEM Caret() { return Next(nullptr, TVGN_CARET); }

class DirTreeTest : public ::testing::Test {
protected:
    // The deletion counts are cleared after Clear, so items removed while emptying the previous
    // test's tree are not counted against this one. The current folder is emptied so the first
    // build's selection check sees a fresh assignment.
    void SetUp() override {
        Host();
        ASSERT_NE(g_dirTree.hwnd(), nullptr);
        g_dirTree.Clear();
        g_deletions.clear();
        g_explorer.currentFolder.clear();
        g_dirTree.SetRootPath(drive_.path());
        // The stored form of the root: no trailing backslash.
        root_ = drive_.path().substr(0, drive_.path().size() - 1);
    }
    // Stops the watcher even in tests that never started one, and pumps so messages it queued are
    // handled before the next SetUp clears the tree.
    void TearDown() override {
        StopWatcherThread();
        PumpPending();
    }

    // The drive path already ends in a backslash, so a relative path such as "A\\B" is simply
    // appended.
    platform::Path At(const std::u16string& relative) const { return drive_.path() + relative; }
    void Make(std::initializer_list<const char16_t*> folders) {
        for (const char16_t* folder : folders) ASSERT_TRUE(MakeFolder(At(folder))) << Narrow(folder);
    }
    void Make(const std::vector<std::u16string>& folders) {
        for (const std::u16string& folder : folders) ASSERT_TRUE(MakeFolder(At(folder))) << Narrow(folder);
    }

    void RescanOnThread() {
        ASSERT_TRUE(StartRescanThread());
        // Polls until the rescan flag clears, then pumps the queue once more so anything the
        // rescan left queued for the window is handled before the test inspects the tree.
        ASSERT_TRUE(WaitUntil([] { return !g_dirTree.RescanRunning(); })) << "the rescan did not end";
        PumpPending();
    }

    // Every item as its path relative to the root ("" for the root), each
    // checked against its label and its place under its parent.
    std::vector<std::string> Tree() {
        std::vector<std::string> out;
        Walk(g_dirTree.rootItem(), &out);
        return out;
    }
    // Visits items depth-first in the order the control holds them, so the expected vectors also
    // check sort order. For the stored path root+"\\Beta\\Inner", relative is "Beta\\Inner", the
    // label must be "Inner" and the parent's path root+"\\Beta"; the root itself has no longer
    // path, so its relative form is empty.
    void Walk(HTREEITEM item, std::vector<std::string>* out) {
        if (!item) return;
        const platform::Path path = g_dirTree.ItemPath(item);
        EXPECT_EQ(path.compare(0, root_.size(), root_), 0) << Narrow(path);
        const std::u16string relative = path.size() > root_.size() ? path.substr(root_.size() + 1) : u"";
        if (!relative.empty()) {
            const size_t cut = relative.find_last_of(u'\\');
            EXPECT_EQ(Narrow(Label(item)), Narrow(cut == std::u16string::npos ? relative : relative.substr(cut + 1)));
            HTREEITEM parent = Next(item, TVGN_PARENT);
            EXPECT_EQ(Narrow(g_dirTree.ItemPath(parent)), Narrow(path.substr(0, path.find_last_of(u'\\'))))
                << "under the wrong parent: " << Narrow(path);
        }
        out->push_back(Narrow(relative));
        for (HTREEITEM child = Next(item, TVGN_CHILD); child; child = Next(child, TVGN_NEXT)) Walk(child, out);
    }
    // Rebuilds the whole tree on every call, so each poll inside WaitUntil also reruns every label
    // and parent check in Walk.
    bool Shows(const std::u16string& relative) {
        auto tree = Tree();
        return std::find(tree.begin(), tree.end(), Narrow(relative)) != tree.end();
    }

    TempDir drive_;
    platform::Path root_;
};

// ------------------------------------------------------------------ rescan --

TEST_F(DirTreeTest, RescanBuildsTheFolderTreeSortedWithoutDotFoldersOrFiles) {
    // The dot folders and everything below them must stay out of the tree, as must the two files.
    Make(
        {u"Zeta", u"alpha", u"Beta", u"Beta\\Inner", u"Beta\\Inner\\Deep", u".config", u".config\\Sub", u"Beta\\.git"});
    WriteAll(At(u"file.txt"), "x");
    WriteAll(At(u"Beta\\notes.txt"), "x");

    RescanOnThread();

    // The order is case-insensitive: an ordinal sort would put "Beta" and "Zeta" before "alpha".
    // The count of six includes the root.
    const std::vector<std::string> expected = {"", "alpha", "Beta", "Beta\\Inner", "Beta\\Inner\\Deep", "Zeta"};
    EXPECT_EQ(Tree(), expected);
    EXPECT_EQ(g_dirTree.ItemCount(), expected.size());
    // The first build selects the root, which makes it the current folder.
    EXPECT_EQ(Caret(), g_dirTree.rootItem());
    EXPECT_EQ(Narrow(g_explorer.currentFolder), Narrow(drive_.path()));
    EXPECT_EQ(Narrow(g_dirTree.SelectedPath()), Narrow(root_));
    // A first build only adds items, so no deletion notice may arrive.
    EXPECT_TRUE(g_deletions.empty());
}

TEST_F(DirTreeTest, SecondRescanAddsAndRemovesExactlyTheChangedFolders) {
    // Folders are made parents first, and below they are removed children first, since
    // RemoveDirectoryW only removes empty folders.
    Make({u"A", u"A\\B", u"A\\B\\C", u"A\\Keep", u"Gone", u"Gone\\Child", u"Stay"});
    RescanOnThread();
    HTREEITEM keep = g_dirTree.LookupItemQuietly(At(u"A\\Keep"));
    HTREEITEM stay = g_dirTree.LookupItemQuietly(At(u"Stay"));
    const std::set<HTREEITEM> doomed = {
        g_dirTree.LookupItemQuietly(At(u"A\\B")), g_dirTree.LookupItemQuietly(At(u"A\\B\\C")),
        g_dirTree.LookupItemQuietly(At(u"Gone")), g_dirTree.LookupItemQuietly(At(u"Gone\\Child"))};
    // Four distinct, non-null handles prove every doomed folder had its own item before the
    // rescan.
    ASSERT_EQ(doomed.size(), 4u);
    ASSERT_EQ(doomed.count(nullptr), 0u);
    // Unlike LookupItemQuietly, FindItemByPath moves the caret to the item it finds, which sets
    // the selection the second rescan must keep.
    ASSERT_NE(g_dirTree.FindItemByPath(At(u"A\\Keep"), g_dirTree.rootItem()), nullptr);
    ASSERT_EQ(Caret(), keep);

    ASSERT_TRUE(RemoveFolder(At(u"A\\B\\C")));
    ASSERT_TRUE(RemoveFolder(At(u"A\\B")));
    ASSERT_TRUE(RemoveFolder(At(u"Gone\\Child")));
    ASSERT_TRUE(RemoveFolder(At(u"Gone")));
    Make({u"New", u"New\\Below", u"A\\Keep\\Added"});
    // Cleared after the removals on disk, so only deletions made by the second rescan are counted.
    g_deletions.clear();
    RescanOnThread();

    const std::vector<std::string> expected = {"", "A", "A\\Keep", "A\\Keep\\Added", "New", "New\\Below", "Stay"};
    EXPECT_EQ(Tree(), expected);
    // Unchanged folders keep their items; the vanished ones went once each.
    EXPECT_EQ(g_dirTree.LookupItemQuietly(At(u"A\\Keep")), keep);
    EXPECT_EQ(g_dirTree.LookupItemQuietly(At(u"Stay")), stay);
    std::set<HTREEITEM> deleted;
    // The control sends a deletion notice for every item in a removed subtree, so the children of
    // A\\B and Gone must appear too, each exactly once, and nothing else.
    for (const auto& [item, times] : g_deletions) {
        EXPECT_EQ(times, 1) << "an item was deleted " << times << " times";
        deleted.insert(item);
    }
    EXPECT_EQ(deleted, doomed);
    EXPECT_EQ(Caret(), keep) << "the rescan moved the selection";
}

TEST_F(DirTreeTest, RescanOfAnUnchangedDriveChangesNothing) {
    // A folder wider than the groups in which a scan hands subfolders over.
    std::vector<std::u16string> folders = {u"A", u"A\\B", u"C", u"Wide"};
    // Names run from "Sub 1000" to "Sub 1149", all the same width, so their sorted order is also
    // their numeric order.
    for (int i = 0; i < 150; ++i) folders.push_back(u"Wide\\Sub " + platform::FromUtf8(std::to_string(1000 + i)));
    Make(folders);
    RescanOnThread();
    // Four top-level and nested folders plus 150 subfolders plus the root make 155 items.
    EXPECT_EQ(g_dirTree.ItemCount(), 155u);
    const std::vector<std::string> before = Tree();
    // FindItemByPath also selects A\\B, so the second rescan is checked for keeping a selection
    // other than the root.
    HTREEITEM b = g_dirTree.FindItemByPath(At(u"A\\B"), g_dirTree.rootItem());
    ASSERT_EQ(Caret(), b);
    g_deletions.clear();
    const size_t count = g_dirTree.ItemCount();

    RescanOnThread();

    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(g_dirTree.ItemCount(), count);
    EXPECT_TRUE(g_deletions.empty());
    EXPECT_EQ(Caret(), b);
}

TEST_F(DirTreeTest, OnlyOneRescanRunsAtATime) {
    Make({u"A"});
    // While this thread holds the claim, both the thread start and a direct Rescan must refuse;
    // RunClaimedRescan then performs the claimed scan on this thread and releases it.
    ASSERT_TRUE(g_dirTree.ClaimRescan());
    EXPECT_FALSE(StartRescanThread());
    EXPECT_FALSE(g_dirTree.Rescan());
    g_dirTree.RunClaimedRescan();
    EXPECT_FALSE(g_dirTree.RescanRunning());
    EXPECT_TRUE(Shows(u"A"));
}

// ------------------------------------------------------------------ lookup --

struct LookupCase {
    const char16_t* searched;  // relative to the root; "*" stands for the root itself
    const char16_t* found;     // the item's path relative to the root, or null
};

// Lets gtest print each case by the path searched when a parameterised case fails.
std::ostream& operator<<(std::ostream& out, const LookupCase& c) { return out << platform::ToUtf8(c.searched); }

class FindItemByPathTest : public DirTreeTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FindItemByPathTest, FindsTheFolderWhateverItsCaseAndTrailingBackslash) {
    Make({u"Photos", u"Photos\\2009", u"Photos\\2009\\May", u"Photo"});
    RescanOnThread();
    const LookupCase& c = GetParam();
    // "*" becomes the drive path with its trailing backslash, which must still find the root.
    const platform::Path searched = std::u16string(c.searched) == u"*" ? drive_.path() : At(c.searched);
    HTREEITEM item = g_dirTree.FindItemByPath(searched, g_dirTree.rootItem());
    if (!c.found) {
        EXPECT_EQ(item, nullptr);
        return;
    }
    ASSERT_NE(item, nullptr);
    // An empty expected path means the root, whose stored form has no trailing backslash.
    const std::u16string expected = std::u16string(c.found).empty() ? root_ : At(c.found);
    EXPECT_EQ(Narrow(g_dirTree.ItemPath(item)), Narrow(expected));
    EXPECT_EQ(Caret(), item) << "a found item becomes the caret item";
}

// Trailing backslashes and letter case are ignored, but a name must match whole: "Photo" is not
// "Photos" and "Phot" matches nothing; a doubled backslash and a missing child find nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FindItemByPathTest,
                         ::testing::Values(LookupCase{u"Photos\\", u"Photos"}, LookupCase{u"photos", u"Photos"},
                                           LookupCase{u"PHOTOS\\2009\\may\\", u"Photos\\2009\\May"},
                                           LookupCase{u"Photo", u"Photo"}, LookupCase{u"*", u""},
                                           LookupCase{u"Photos\\2010", nullptr}, LookupCase{u"Phot", nullptr},
                                           LookupCase{u"Photos\\\\", nullptr}));

TEST_F(DirTreeTest, FindItemByPathLeavesTheSelectionAloneWhileTheTreeIsBusy) {
    Make({u"A", u"B"});
    RescanOnThread();
    HTREEITEM root = g_dirTree.rootItem();
    ASSERT_EQ(Caret(), root);
    // Between EnterBusy and LeaveBusy the lookup still finds B but must neither move the caret off
    // the root nor change the current folder.
    g_dirTree.EnterBusy();
    EXPECT_NE(g_dirTree.FindItemByPath(At(u"B"), root), nullptr);
    g_dirTree.LeaveBusy();
    EXPECT_EQ(Caret(), root);
    EXPECT_EQ(Narrow(g_explorer.currentFolder), Narrow(drive_.path()));
}

TEST_F(DirTreeTest, SelectingAFolderMakesItTheCurrentFolder) {
    Make({u"A", u"A\\B"});
    RescanOnThread();
    HTREEITEM b = g_dirTree.LookupItemQuietly(At(u"A\\B"));
    ASSERT_NE(b, nullptr);
    // Selecting through the control sends the selection-change notice to the host, which passes it
    // to the tree. The current folder then carries a trailing backslash while SelectedPath does
    // not.
    SendMessageW(g_dirTree.hwnd(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(Narrow(g_explorer.currentFolder), Narrow(At(u"A\\B\\")));
    EXPECT_EQ(Narrow(g_dirTree.SelectedPath()), Narrow(At(u"A\\B")));
}

// ---------------------------------------------------------------- renaming --

TEST_F(DirTreeTest, RebaseItemPathsRewritesTheRenamedFolderAndEverythingBelow) {
    Make({u"A", u"A\\C", u"A\\C\\D", u"A\\E"});
    RescanOnThread();
    HTREEITEM a = g_dirTree.LookupItemQuietly(At(u"A"));
    // The folder is renamed on disk first; the rescan afterwards finding nothing to delete shows
    // that the rebased paths match the disk.
    ASSERT_TRUE(MoveAsAnotherProgram(At(u"A"), At(u"B")));

    ASSERT_TRUE(g_dirTree.RebaseItemPaths(a, At(u"B")));

    const std::vector<std::string> expected = {"", "B", "B\\C", "B\\C\\D", "B\\E"};
    EXPECT_EQ(Tree(), expected);
    EXPECT_EQ(g_dirTree.LookupItemQuietly(At(u"A\\C")), nullptr);
    // A rescan now finds the tree up to date.
    g_deletions.clear();
    RescanOnThread();
    EXPECT_EQ(Tree(), expected);
    EXPECT_TRUE(g_deletions.empty());
}

TEST_F(DirTreeTest, RebaseItemPathsFailsWhenADescendantPathWouldBeTooLong) {
    Make({u"A", u"A\\Child"});
    RescanOnThread();
    HTREEITEM a = g_dirTree.LookupItemQuietly(At(u"A"));
    // The new path for A is 1023 - 2 = 1021 characters long, so its child's path would be 1021 + 6
    // = 1027 characters.
    const platform::Path tooLong = At(std::u16string(1023 - drive_.path().size() - 2, u'x'));
    EXPECT_FALSE(g_dirTree.RebaseItemPaths(a, tooLong));
}

// ----------------------------------------------------------------- watcher --

class WatcherTest : public DirTreeTest {
protected:
    // Base and Base\\Deep exist before the watch begins, which the later tests use as folders that
    // were already there. Ready is the probe, so it appears in every watcher test's expected tree.
    void SetUp() override {
        DirTreeTest::SetUp();
        ASSERT_TRUE(MakeFolder(At(u"Base")));
        ASSERT_TRUE(MakeFolder(At(u"Base\\Deep")));
        RescanOnThread();
        ASSERT_TRUE(StartWatcherThread());
        // A change the watcher shows proves it is watching.
        ASSERT_TRUE(MakeFolder(At(u"Ready")));
        ASSERT_TRUE(WaitUntil([&] { return Shows(u"Ready"); })) << "the watcher showed no change";
    }
};

TEST_F(WatcherTest, FoldersCreatedOutsideAppearWithTheirSubfoldersAndTheSelectionStays) {
    HTREEITEM caret = Caret();
    // The dot folder and its subfolder must never appear, though they are created in the same
    // burst.
    Make({u"A", u"A\\B", u"A\\B\\C", u".hidden", u".hidden\\Below"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"A\\B\\C"); })) << "tree: " << ::testing::PrintToString(Tree());
    // Sentinel is made after the hidden folders, so once it shows, the records for those earlier
    // folders have had their turn.
    Make({u"Sentinel"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Sentinel"); }));
    const std::vector<std::string> expected = {"", "A", "A\\B", "A\\B\\C", "Base", "Base\\Deep", "Ready", "Sentinel"};
    EXPECT_EQ(Tree(), expected);
    EXPECT_EQ(Caret(), caret);
    EXPECT_EQ(Narrow(g_explorer.currentFolder), Narrow(drive_.path()));
}

TEST_F(WatcherTest, FoldersDeletedOutsideDisappearOnce) {
    Make({u"Doomed", u"Doomed\\Child"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Doomed\\Child"); }));
    g_deletions.clear();
    ASSERT_TRUE(RemoveFolder(At(u"Doomed\\Child")));
    ASSERT_TRUE(RemoveFolder(At(u"Doomed")));
    ASSERT_TRUE(WaitUntil([&] { return !Shows(u"Doomed"); })) << "tree: " << ::testing::PrintToString(Tree());
    const std::vector<std::string> expected = {"", "Base", "Base\\Deep", "Ready"};
    EXPECT_EQ(Tree(), expected);
    for (const auto& [item, times] : g_deletions) EXPECT_EQ(times, 1);
    // Exactly two deletions, Doomed and its child, each reported once; no other item was touched.
    EXPECT_EQ(g_deletions.size(), 2u);
}

TEST_F(WatcherTest, DeletingTheShownFolderOutsideLeavesTheCurrentFolderAlone) {
    Make({u"Shown"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Shown"); }));
    SendMessageW(g_dirTree.hwnd(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(g_dirTree.LookupItemQuietly(At(u"Shown"))));
    ASSERT_EQ(Narrow(g_explorer.currentFolder), Narrow(At(u"Shown\\")));
    // Removing the selected folder takes its item away but must not reset the current folder.
    ASSERT_TRUE(RemoveFolder(At(u"Shown")));
    ASSERT_TRUE(WaitUntil([&] { return !Shows(u"Shown"); }));
    EXPECT_EQ(Narrow(g_explorer.currentFolder), Narrow(At(u"Shown\\")));
}

TEST_F(WatcherTest, AFolderRenamedOutsideIsRelabelledRebasedAndReported) {
    Make({u"Old", u"Old\\Inner", u"Old\\Inner\\Deep"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Old\\Inner\\Deep"); }));
    HTREEITEM old = g_dirTree.LookupItemQuietly(At(u"Old"));
    // The current folder lies inside the renamed one and follows it.
    SendMessageW(g_dirTree.hwnd(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(g_dirTree.LookupItemQuietly(At(u"Old\\Inner"))));
    ASSERT_EQ(Narrow(g_explorer.currentFolder), Narrow(At(u"Old\\Inner\\")));

    ASSERT_TRUE(MoveAsAnotherProgram(At(u"Old"), At(u"New")));
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"New\\Inner\\Deep"); })) << "tree: " << ::testing::PrintToString(Tree());

    const std::vector<std::string> expected = {"",     "Base", "Base\\Deep", "New", "New\\Inner", "New\\Inner\\Deep",
                                               "Ready"};
    EXPECT_EQ(Tree(), expected);
    // The same handle under the new name shows the item was relabelled in place, and the current
    // folder below it follows the rename.
    EXPECT_EQ(g_dirTree.LookupItemQuietly(At(u"New")), old) << "the item should be relabelled, not replaced";
    EXPECT_EQ(Narrow(g_explorer.currentFolder), Narrow(At(u"New\\Inner\\")));
    wchar_t status[300] = {};
    SendMessageW(g_explorer.statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
    EXPECT_EQ(Narrow(std::u16string(reinterpret_cast<const char16_t*>(status))),
              "Renamed " + Narrow(At(u"Old")) + " to" + Narrow(At(u"New")));
}

// Base\\Deep existed before the watcher started, so creating, renaming and removing inside it
// checks that the watch covers folders found by the earlier rescan, not only ones it saw created.
TEST_F(WatcherTest, ChangesInsideFoldersThatExistedBeforeTheWatchAreFollowed) {
    Make({u"Base\\Deep\\Made"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Base\\Deep\\Made"); })) << "tree: " << ::testing::PrintToString(Tree());
    ASSERT_TRUE(MoveAsAnotherProgram(At(u"Base\\Deep\\Made"), At(u"Base\\Deep\\Named")));
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Base\\Deep\\Named"); })) << "tree: " << ::testing::PrintToString(Tree());
    ASSERT_TRUE(RemoveFolder(At(u"Base\\Deep\\Named")));
    ASSERT_TRUE(WaitUntil([&] { return !Shows(u"Base\\Deep\\Named"); }));
    const std::vector<std::string> expected = {"", "Base", "Base\\Deep", "Ready"};
    EXPECT_EQ(Tree(), expected);
}

TEST_F(WatcherTest, AFolderMovedUnderAnotherFolderMovesInTheTree) {
    Make({u"Mover", u"Mover\\Child"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Mover\\Child"); }));
    // The folder changes parent, so its item and its child must move from the root to under Base.
    ASSERT_TRUE(MoveAsAnotherProgram(At(u"Mover"), At(u"Base\\Mover")));
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Base\\Mover\\Child"); }))
        << "tree: " << ::testing::PrintToString(Tree());
    const std::vector<std::string> expected = {"", "Base", "Base\\Deep", "Base\\Mover", "Base\\Mover\\Child", "Ready"};
    EXPECT_EQ(Tree(), expected);
}

TEST_F(WatcherTest, RenamingAFolderToADotNameHidesIt) {
    Make({u"Visible", u"Visible\\Child"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Visible\\Child"); }));
    // A rename to a dot name must remove the folder and its child from the tree, as if they had
    // been deleted.
    ASSERT_TRUE(MoveAsAnotherProgram(At(u"Visible"), At(u".Invisible")));
    ASSERT_TRUE(WaitUntil([&] { return !Shows(u"Visible"); }));
    const std::vector<std::string> expected = {"", "Base", "Base\\Deep", "Ready"};
    EXPECT_EQ(Tree(), expected);
}

// The list rows of the shown folder follow files created, renamed and
// deleted by another program.
TEST_F(WatcherTest, FilesChangedOutsideInTheShownFolderUpdateItsRows) {
    // The list is created on the shared host only if none exists and is destroyed at the end of
    // the test. MoveWindow gives it a real size on screen.
    if (!g_fileList.hwnd()) {
        ASSERT_TRUE(g_fileList.Create(Host()));
    }
    MoveWindow(g_fileList.hwnd(), 300, 40, 600, 500, TRUE);
    g_explorer.currentFolder = drive_.path();
    g_fileList.FillList(drive_.path());
    // FindListItem gives a row index, negative when no row shows the path.
    auto row = [](const platform::Path& path) { return g_fileList.FindListItem(path, false); };

    WriteAll(At(u"note.txt"), "hello");
    ASSERT_TRUE(WaitUntil([&] { return row(At(u"note.txt")) >= 0; })) << "the new file got no row";
    ASSERT_TRUE(MoveAsAnotherProgram(At(u"note.txt"), At(u"renamed.txt")));
    ASSERT_TRUE(WaitUntil([&] { return row(At(u"renamed.txt")) >= 0 && row(At(u"note.txt")) < 0; }));
    // Taken after the rename, so deleting the file must drop exactly one row.
    const int rows = g_fileList.ItemCount();
    ASSERT_TRUE(DeleteFileW(platform::W(At(u"renamed.txt"))));
    ASSERT_TRUE(WaitUntil([&] { return row(At(u"renamed.txt")) < 0; }));
    EXPECT_EQ(g_fileList.ItemCount(), rows - 1);
    // A file elsewhere gets no row.
    WriteAll(At(u"Base\\elsewhere.txt"), "x");
    // Sentinel is made after the file elsewhere, so once it shows, the watcher has had its turn at
    // that file's record.
    Make({u"Sentinel"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"Sentinel"); }));
    EXPECT_LT(row(At(u"Base\\elsewhere.txt")), 0);
    DestroyWindow(g_fileList.hwnd());
    PumpPending();
}

TEST_F(WatcherTest, ChangesMadeWhileAnEncryptionRunsAreDropped) {
    {
        // The braces bound the job's lifetime: EncryptionRunning holds only while it exists. The
        // wait uses a predicate that never passes, so it simply sleeps for its 1500 ms limit.
        CEncryptJob job;
        ASSERT_TRUE(EncryptionRunning());
        Make({u"DuringJob"});
        // Long enough for the watcher to have seen and dropped the record.
        WaitUntil([] { return false; }, 1500);
    }
    // Once the job is gone, new changes show again, while DuringJob stays absent: changes made
    // during the job are dropped, not deferred.
    Make({u"AfterJob"});
    ASSERT_TRUE(WaitUntil([&] { return Shows(u"AfterJob"); }));
    EXPECT_FALSE(Shows(u"DuringJob"));
}

}  // namespace
