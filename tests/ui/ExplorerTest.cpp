// The explorer main window as the user meets it after logging in: the
// drive's folders in the tree, the current folder's files in the list, the
// toolbar and menu commands, and the close after a time without input.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

const wchar_t kPassword[] = L"secret12";
const wchar_t kAboutTitle[] = L"About Vaultkeep (Personal Edition)";
const wchar_t kOptionsTitle[] = L"Vaultkeep Options";
// Ids of the main window's panes, as a person finds them by their place.
constexpr int kTreeId = 93;
constexpr int kListId = 32771;
// The centre of the toolbar's seventh button, Refresh.
constexpr int kRefreshX = 395 + 25;
constexpr int kRefreshY = 23;
// The idle check runs every 5 s; a close due now must come within three checks.
constexpr DWORD kIdleCloseWaitMs = 16000;
constexpr DWORD kStaysOpenMs = 12000;

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// True when some tree item path ends with `tail`, the drive item's own
// label (whatever form it takes) left out.
bool HasTreePath(const std::vector<std::wstring>& paths, const std::wstring& tail) {
    const std::wstring suffix = L"\\" + tail;
    for (const std::wstring& path : paths) {
        if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

std::string Describe(const std::vector<std::wstring>& texts) {
    std::string out = "{";
    for (const std::wstring& text : texts) out += " \"" + Narrow(text) + "\"";
    return out + " }";
}

class ExplorerTest : public UiTest {
protected:
    void PrepareDrive() { CreateVaultWithFolders(kDriveR, kPassword); }

    // Finds the panes of the logged-in main window.
    void FindPanes(HWND main) {
        tree_ = FindDescendant(main, WC_TREEVIEWW, kTreeId);
        list_ = FindDescendant(main, WC_LISTVIEWW, kListId);
        toolbar_ = FindDescendant(main, L"USBTOOLBAR");
        ASSERT_TRUE(tree_) << "no folder tree in the main window";
        ASSERT_TRUE(list_) << "no file list in the main window";
        ASSERT_TRUE(toolbar_) << "no toolbar in the main window";
    }

    // The program started on R:, logged in, and the panes found.
    void OpenWindow(Process* program, HWND* main) {
        *program = Launch(kDriveR);
        *main = LogIn(*program, kDriveR, kPassword);
        ASSERT_TRUE(*main) << DescribeWindows(*program);
        ASSERT_NO_FATAL_FAILURE(FindPanes(*main));
    }

    // Waits until the list's names include `name`; the list is filled after
    // the window appears.
    bool AwaitListed(const Process& program, const std::wstring& name, std::vector<std::wstring>* names) {
        return WaitUntil([&] {
            *names = ListItemTexts(program, list_);
            return Contains(*names, name);
        });
    }

    // Sets the idle minutes through the Options dialog and confirms it.
    void SetIdleMinutes(const Process& program, HWND main, const std::wstring& minutes,
                        std::wstring* before = nullptr) {
        ASSERT_TRUE(PostCommand(main, IDM_TOOLS_OPTIONS));
        HWND options = WaitForDialog(program, kOptionsTitle);
        ASSERT_TRUE(options) << DescribeWindows(program);
        if (before) *before = ControlText(options, IDC_OPTIONS_MINUTES);
        ASSERT_TRUE(SetControlText(options, IDC_OPTIONS_MINUTES, minutes));
        ASSERT_TRUE(Click(options, IDOK));
        ASSERT_TRUE(WaitForGone(options)) << DescribeWindows(program);
    }

    int ColumnWidth(int column) {
        DWORD_PTR width = 0;
        SendMessageTimeoutW(list_, LVM_GETCOLUMNWIDTH, column, 0, SMTO_ABORTIFHUNG, 5000, &width);
        return static_cast<int>(width);
    }
    // Sets the width as dragging the column's edge does; returns the width read back.
    int SetColumnWidth(int column, int width) {
        DWORD_PTR done = 0;
        SendMessageTimeoutW(list_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0), SMTO_ABORTIFHUNG, 5000, &done);
        return ColumnWidth(column);
    }

    Process LaunchIdleForMs(DWORD idleMs) {
        Process process = Process::Start(OnDrive(kDriveR, L"Vaultkeep.exe"), Root(kDriveR),
                                         {L"VAULTKEEP_IDLE_TEST=" + std::to_wstring(idleMs)});
        EXPECT_TRUE(process.started()) << "cannot start, error " << GetLastError();
        return process;
    }

    HWND tree_ = nullptr;
    HWND list_ = nullptr;
    HWND toolbar_ = nullptr;
};

TEST_F(ExplorerTest, TreeShowsDriveFoldersListShowsRootFilesExitEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(PrepareDrive());
    Process program;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindow(&program, &main));

    std::vector<std::wstring> paths;
    EXPECT_TRUE(WaitUntil([&] {
        paths = TreeItemPaths(program, tree_);
        return HasTreePath(paths, L"Documents") && HasTreePath(paths, L"Photos");
    })) << "tree items: "
        << Describe(paths);
    EXPECT_FALSE(HasTreePath(paths, L"notes.txt")) << "a file in the folder tree";

    std::vector<std::wstring> names;
    EXPECT_TRUE(WaitUntil([&] {
        names = ListItemTexts(program, list_);
        return Contains(names, L"notes.txt") && Contains(names, L"budget.csv");
    })) << "list items: "
        << Describe(names);
    EXPECT_FALSE(Contains(names, L"report.txt")) << "a file of a subfolder listed at the root";

    EXPECT_EQ(0u, ExitByMenu(program, main));
}

TEST_F(ExplorerTest, ToolbarRefreshListsNewFileMenuOpensAboutExitEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(PrepareDrive());
    Process program;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindow(&program, &main));
    std::vector<std::wstring> names;
    ASSERT_TRUE(AwaitListed(program, L"notes.txt", &names)) << "list items: " << Describe(names);

    // A narrowed column is put back only when the list is re-read, so it
    // shows that the click refreshed. Re-reads already due after start-up
    // would put it back too: narrow it until it stays narrow a while.
    constexpr int kNarrow = 7;
    ASSERT_TRUE(WaitUntil([&] {
        if (SetColumnWidth(0, kNarrow) != kNarrow) return false;
        Sleep(2000);
        return ColumnWidth(0) == kNarrow;
    })) << "cannot narrow the name column";
    ASSERT_TRUE(ClickAt(toolbar_, kRefreshX, kRefreshY));
    EXPECT_TRUE(WaitUntil([&] { return ColumnWidth(0) > kNarrow; }))
        << "the Refresh button did not re-read the list; " << DescribeWindows(program);

    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"added later.txt"), "new"));
    ASSERT_TRUE(ClickAt(toolbar_, kRefreshX, kRefreshY));
    EXPECT_TRUE(AwaitListed(program, L"added later.txt", &names))
        << "list items: " << Describe(names) << "; " << DescribeWindows(program);
    // Rows read from another process while the list is being refilled can
    // slip past the reader; the file must be there once the list settles.
    EXPECT_TRUE(AwaitListed(program, L"notes.txt", &names)) << "refresh lost an existing file";

    ASSERT_TRUE(PostCommand(main, IDM_HELP_ABOUT));
    HWND about = WaitForDialog(program, kAboutTitle);
    ASSERT_TRUE(about) << DescribeWindows(program);
    ASSERT_TRUE(Click(about, IDOK));
    EXPECT_TRUE(WaitForGone(about));
    EXPECT_TRUE(program.Running());

    EXPECT_EQ(0u, ExitByMenu(program, main));
}

TEST_F(ExplorerTest, IdleMinutesSetInOptionsCloseTheNextRunAfterThatLongWithoutInput) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, kPassword));
    {
        Process program = Launch(kDriveR);
        HWND main = LogIn(program, kDriveR, kPassword);
        ASSERT_TRUE(main);
        ASSERT_NO_FATAL_FAILURE(SetIdleMinutes(program, main, L"1"));
        ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
        ASSERT_EQ(0u, program.WaitForExit());
    }

    // As if the last input was a minute and a second ago, at every check.
    Process program = LaunchIdleForMs(61000);
    HWND main = LogIn(program, kDriveR, kPassword);
    ASSERT_TRUE(main);
    EXPECT_EQ(0u, program.WaitForExit(kIdleCloseWaitMs))
        << "still open after a minute without input; " << DescribeWindows(program);
}

TEST_F(ExplorerTest, NoIdleMinutesKeepTheWindowOpenUntilMinutesAreSet) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, kPassword));
    Process program = LaunchIdleForMs(61000);
    HWND main = LogIn(program, kDriveR, kPassword);
    ASSERT_TRUE(main);

    std::wstring before;
    ASSERT_NO_FATAL_FAILURE(SetIdleMinutes(program, main, L"0", &before));
    EXPECT_EQ(L"0", before) << "a new vault closes by itself";
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), program.WaitForExit(kStaysOpenMs))
        << "closed although idle closing is off";

    // The same idle time closes the window once minutes are set.
    ASSERT_NO_FATAL_FAILURE(SetIdleMinutes(program, main, L"1"));
    EXPECT_EQ(0u, program.WaitForExit(kIdleCloseWaitMs)) << DescribeWindows(program);
}

}  // namespace
}  // namespace ui
