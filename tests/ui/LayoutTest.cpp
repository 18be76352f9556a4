// What the explorer keeps of its layout on the drive between runs, and what
// its status bar tells of the list, through the real program.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

// The password the vault on R: is created with and that each start logs in with.
const wchar_t kPassword[] = L"secret12";
// Name of the file in R:'s root that must exist after a normal exit; the damaged-file test writes
// over it before starting.
const wchar_t kLayoutFile[] = L"Vaultkeep.layout";
// Control ids FindPanes uses to pick the file list and the status bar among the main window's
// descendants.
constexpr int kListId = 32771;
constexpr int kStatusBarId = 91;
// Index of the Size column, the third, which is why the sort-arrow vectors below have their only
// non-zero entry at index 2.
constexpr int kSizeColumn = 2;
// Messages sent to the splitter: the tests read the tree pane's width with one and set it from
// wParam with the other.
constexpr UINT kSplitterGetPos = WM_USER + 5;
constexpr UINT kSplitterSetPos = WM_USER + 4;
// Values HeaderSortArrows reports for the sorted column; every other column reads 0 in the
// expectations.
constexpr int kArrowUp = 1;
constexpr int kArrowDown = 2;

// Formats names as { "a" "b" } for failure messages; an empty list gives "{ }".
std::string Describe(const std::vector<std::wstring>& texts) {
    std::string out = "{";
    for (const std::wstring& text : texts) out += " \"" + Narrow(text) + "\"";
    return out + " }";
}

// Sends to a window of the program under test and returns the reply, giving up after 5 seconds or
// at once if that window's thread is hung. result starts at 0, so a call that writes no result
// reads as 0, which ASSERT_TRUE on the header handle then reports.
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

class LayoutTest : public UiTest {
protected:
    // Creates the vault on R: and four entries: the folder Docs and files of 100, 2000 and 5000
    // bytes. Their name order and size order differ, so each expected order can only come from one
    // sort.
    void PrepareDrive() {
        ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, kPassword));
        ASSERT_TRUE(CreateDirectoryW(OnDrive(kDriveR, L"Docs").c_str(), nullptr));
        ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"small.txt"), std::string(100, 's')));
        ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"big.txt"), std::string(5000, 'b')));
        ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"middle.txt"), std::string(2000, 'm')));
    }

    // Looks up the three panes the tests read, the splitter by window class alone; every test gets
    // here through OpenWindow before touching list_, splitter_ or status_.
    void FindPanes(HWND main) {
        list_ = FindDescendant(main, WC_LISTVIEWW, kListId);
        splitter_ = FindDescendant(main, L"W32Splitter1.0");
        status_ = FindDescendant(main, STATUSCLASSNAMEW, kStatusBarId);
        ASSERT_TRUE(list_) << "no file list in the main window";
        ASSERT_TRUE(splitter_) << "no splitter in the main window";
        ASSERT_TRUE(status_) << "no status bar in the main window";
    }

    // The program started on R:, logged in, and the panes found.
    void OpenWindow(Process* program, HWND* main) {
        *program = Launch(kDriveR);
        *main = LogIn(*program, kDriveR, kPassword);
        ASSERT_TRUE(*main) << DescribeWindows(*program);
        ASSERT_NO_FATAL_FAILURE(FindPanes(*main));
    }

    // Polls the list until its names equal order; names keeps the last reading either way, so a
    // failure message shows what the list actually held.
    bool AwaitOrder(const Process& program, const std::vector<std::wstring>& order, std::vector<std::wstring>* names) {
        return WaitUntil([&] {
            *names = ListItemTexts(program, list_);
            return *names == order;
        });
    }

    // A click on the middle of a column's header, as a person sorts.
    void ClickHeader(int column) {
        // The header control is a separate window, and it is the one that must receive the click.
        HWND header = reinterpret_cast<HWND>(Ask(list_, LVM_GETHEADER));
        ASSERT_TRUE(header) << "the list has no header";
        int x = 0;
        // x is the column's left edge, the sum of the widths of the columns before it, plus half
        // its own width. For example, widths 200 and 80 before a Size column of 123 give 280 + 61
        // = 341. This assumes the columns appear in index order and the list is not scrolled
        // sideways.
        for (int before = 0; before < column; ++before) x += static_cast<int>(Ask(list_, LVM_GETCOLUMNWIDTH, before));
        x += static_cast<int>(Ask(list_, LVM_GETCOLUMNWIDTH, column)) / 2;
        ASSERT_TRUE(ClickAt(header, x, 5));
    }

    // Pane handles of the window last opened, replaced by each OpenWindow.
    HWND list_ = nullptr;
    HWND splitter_ = nullptr;
    HWND status_ = nullptr;
};

// Docs comes before the files when ascending by size and after them when descending.
const std::vector<std::wstring> kBySizeAscending = {L"Docs", L"small.txt", L"middle.txt", L"big.txt"};
const std::vector<std::wstring> kBySizeDescending = {L"big.txt", L"middle.txt", L"small.txt", L"Docs"};

TEST_F(LayoutTest, WindowTreeColumnsAndOrderComeBackOnTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(PrepareDrive());
    // A placement unlike the stated 880 x 640 at (72, 64), so finding it again on the next start
    // can only come from the saved layout.
    const RECT placed{33, 44, 33 + 760, 44 + 560};
    {
        // The first run lives in this scope so that Process's destructor ends it, if it still
        // runs, before the second start on the same drive.
        Process program;
        HWND main = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenWindow(&program, &main));
        std::vector<std::wstring> names;
        // The layout is changed only once all four entries are listed, so the sort click acts on a
        // full list.
        ASSERT_TRUE(WaitUntil([&] { return ListItemTexts(program, list_).size() == 4; }));

        ASSERT_TRUE(SetWindowPos(main, nullptr, placed.left, placed.top, placed.right - placed.left,
                                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE));
        Ask(splitter_, kSplitterSetPos, 250, 0);
        // MAKELPARAM(123, 0) puts the width 123 in the low word, which LVM_SETCOLUMNWIDTH takes as
        // the new width.
        Ask(list_, LVM_SETCOLUMNWIDTH, kSizeColumn, MAKELPARAM(123, 0));
        ASSERT_NO_FATAL_FAILURE(ClickHeader(kSizeColumn));
        EXPECT_TRUE(AwaitOrder(program, kBySizeDescending, &names))
            << "a click on Size did not sort largest first: " << Describe(names);
        // One click on Size sorts it descending: of the five columns, only Size shows an arrow,
        // and it points down.
        EXPECT_EQ(HeaderSortArrows(program, list_), (std::vector<int>{0, 0, kArrowDown, 0, 0}));
        // Widths and the tree are read back as they are when the window closes.
        ASSERT_EQ(Ask(list_, LVM_GETCOLUMNWIDTH, kSizeColumn), 123);
        ASSERT_EQ(Ask(splitter_, kSplitterGetPos), 250);
        ASSERT_EQ(0u, ExitByMenu(program, main));
    }
    ASSERT_TRUE(Exists(OnDrive(kDriveR, kLayoutFile))) << "closing the window left no layout on the drive";

    Process program;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindow(&program, &main));
    RECT area{};
    // The second start must put the window exactly where the first one left it.
    GetWindowRect(main, &area);
    EXPECT_EQ(area.left, placed.left);
    EXPECT_EQ(area.top, placed.top);
    EXPECT_EQ(area.right - area.left, placed.right - placed.left);
    EXPECT_EQ(area.bottom - area.top, placed.bottom - placed.top);
    EXPECT_EQ(Ask(splitter_, kSplitterGetPos), 250) << "the tree's width was not kept";
    EXPECT_EQ(Ask(list_, LVM_GETCOLUMNWIDTH, kSizeColumn), 123) << "the Size column's width was not kept";

    // A refresh shows the remembered column ascending, its arrow up, and the
    // layout file itself is not listed.
    std::vector<std::wstring> names;
    EXPECT_TRUE(AwaitOrder(program, kBySizeAscending, &names)) << "not ordered by Size: " << Describe(names);
    EXPECT_EQ(HeaderSortArrows(program, list_), (std::vector<int>{0, 0, kArrowUp, 0, 0}));
    // Size remembered descending: the next click turns it ascending and the
    // one after sorts largest first. Had the direction been lost, two clicks
    // would end ascending.
    ASSERT_NO_FATAL_FAILURE(ClickHeader(kSizeColumn));
    // Half a second between the clicks keeps them from being taken as one double click.
    Sleep(500);
    ASSERT_NO_FATAL_FAILURE(ClickHeader(kSizeColumn));
    EXPECT_TRUE(AwaitOrder(program, kBySizeDescending, &names))
        << "the direction of the Size column was not kept: " << Describe(names);
    EXPECT_EQ(HeaderSortArrows(program, list_), (std::vector<int>{0, 0, kArrowDown, 0, 0}));
    EXPECT_EQ(0u, ExitByMenu(program, main));
}

TEST_F(LayoutTest, ADamagedOrForeignLayoutFileMeansTheStatedLayoutWithoutAWord) {
    ASSERT_NO_FATAL_FAILURE(PrepareDrive());
    // Two kinds of bad file are tried: readable text with a tree width of -1, and 5000 bytes of
    // 0xFF that are no text at all. Each round writes one of them over the layout file before
    // starting.
    for (const std::string& text : {std::string("Vaultkeep layout 1\ntree=-1\n"), std::string(5000, '\xff')}) {
        ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, kLayoutFile), text));
        Process program;
        HWND main = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenWindow(&program, &main));
        RECT area{};
        GetWindowRect(main, &area);
        // 880 x 640, centred on the 1024 x 768 test screen.
        EXPECT_EQ(area.left, 72);
        EXPECT_EQ(area.top, 64);
        EXPECT_EQ(area.right - area.left, 880);
        EXPECT_EQ(area.bottom - area.top, 640);
        // 180 is the stated tree width, against the 250 the first test saves.
        EXPECT_EQ(Ask(splitter_, kSplitterGetPos), 180);
        std::vector<std::wstring> names;
        // The stated order is by name ascending, with the folder first.
        EXPECT_TRUE(AwaitOrder(program, {L"Docs", L"big.txt", L"middle.txt", L"small.txt"}, &names))
            << "not the stated order by name: " << Describe(names);
        EXPECT_EQ(0u, ExitByMenu(program, main));
    }
}

TEST_F(LayoutTest, StatusBarCountsTheItemsAndTheSelection) {
    ASSERT_NO_FATAL_FAILURE(PrepareDrive());
    Process program;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWindow(&program, &main));
    std::wstring summary;
    // Part 1 of the status bar holds the counts; the assignment inside the lambda keeps the last
    // text read for the failure message.
    EXPECT_TRUE(WaitUntil([&] { return (summary = StatusPartText(program, status_, 1)) == L"4 items"; }))
        << "status bar: \"" << Narrow(summary) << "\"";

    std::vector<std::wstring> names;
    ASSERT_TRUE(WaitUntil([&] { return (names = ListItemTexts(program, list_)).size() == 4; }));
    // big.txt's row is looked up, because this test does not rely on the order the list shows.
    int big = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (names[i] == L"big.txt") big = i;
    ASSERT_NE(big, -1) << Describe(names);
    ASSERT_TRUE(SelectListItem(program, list_, big));
    EXPECT_TRUE(WaitUntil([&] {
        // big.txt holds 5000 bytes; 5000 / 1024 = 4.88, shown to one decimal as 4.9 KB.
        return (summary = StatusPartText(program, status_, 1)) == L"4 items, 1 selected (4.9 KB)";
    })) << "status bar: \""
        << Narrow(summary) << "\"";
    // The free-space line keeps its own part.
    EXPECT_EQ(StatusPartText(program, status_, 0).compare(0, 21, L"Ready.   Free Space: "), 0)
        << Narrow(StatusPartText(program, status_, 0));
    EXPECT_EQ(0u, ExitByMenu(program, main));
}

}  // namespace
}  // namespace ui
