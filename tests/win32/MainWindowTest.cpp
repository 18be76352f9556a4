// The explorer's main window in this process: its placement and title, the
// busy state, the command doors (toolbar, menu) and the timers, driven with
// the messages a person's actions and the system's timers produce.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/CommandTable.h"
#include "commands/ContextMenu.h"
#include "commands/ExplorerView.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainExplorerView.h"
#include "explorer/MainWindow.h"
#include "explorer/Splitter.h"
#include "platform/Clock.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "rules/TreePaths.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/win32/PumpMessages.h"
#include "plan/LayoutFile.h"
#include "vault/VaultConfig.h"

namespace {

// ------------------------------------------------------------ pure rules --

struct PlacementCase {
    // The screen size in pixels given to the two-argument MainWindowPlacement; expected holds x,
    // y, width and height in that order, as the values show: 1024 x 768 gives an 880 x 640 window
    // at (72, 64), since (1024 - 880) / 2 = 72 and (768 - 640) / 2 = 64.
    int screenWidth;
    int screenHeight;
    WindowPlacement expected;
};

// Lets googletest name a failing case by its screen, such as "800 x 600", rather than by the
// struct's bytes.
std::ostream& operator<<(std::ostream& out, const PlacementCase& c) {
    return out << c.screenWidth << " x " << c.screenHeight;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Each field is compared on its own, so a failure says which of the four is off.
TEST_P(Placement, SizeFollowsTheScreenWidthAndTheWindowIsCentred) {
    const PlacementCase& c = GetParam();
    const WindowPlacement got = MainWindowPlacement(c.screenWidth, c.screenHeight);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
}

// The cases pin the size steps: widths below 1024 give 780 x 580, 1024 through 1200 give 880 x
// 640, and 1201 up gives 980 x 700. The offsets are half the leftover space: 1023 x 768 gives
// (1023 - 780) / 2 = 121 and (768 - 580) / 2 = 94. For 640 x 480 the leftover is negative: (640 -
// 780) / 2 = -70 and (480 - 580) / 2 = -50.
INSTANTIATE_TEST_SUITE_P(
    Screens, Placement,
    ::testing::Values(PlacementCase{1024, 768, {72, 64, 880, 640}}, PlacementCase{1280, 1024, {150, 162, 980, 700}},
                      PlacementCase{800, 600, {10, 10, 780, 580}}, PlacementCase{1023, 768, {121, 94, 780, 580}},
                      PlacementCase{1200, 900, {160, 130, 880, 640}}, PlacementCase{1201, 900, {110, 100, 980, 700}},
                      // Odd remainders round towards zero.
                      PlacementCase{1025, 769, {72, 64, 880, 640}},
                      // A screen smaller than the window puts it partly off screen.
                      PlacementCase{640, 480, {-70, -50, 780, 580}}));

// The drive letter passed in appears quoted after the fixed program name and edition.
TEST(MainWindowTitle, NamesTheDrive) {
    EXPECT_EQ(Printable(MainWindowTitle(u'E')), "Vaultkeep (Personal Edition) v1.5m - Drive 'E'");
}

// bytes is the free space reported for folder; expected is the whole status text FreeSpaceText
// must build from them.
struct FreeSpaceCase {
    uint64_t bytes;
    const char16_t* folder;
    const char* expected;
};

class FreeSpace : public ::testing::TestWithParam<FreeSpaceCase> {};

// Printable turns the UTF-16 result into a narrow string, so it compares with the plain literals
// of the cases.
TEST_P(FreeSpace, ShowsKilobytesAndMegabytesOfTheFolder) {
    const FreeSpaceCase& c = GetParam();
    EXPECT_EQ(Printable(FreeSpaceText(c.bytes, c.folder)), c.expected);
}

// Kilobytes are the bytes divided by 1024 with the remainder dropped, so 1023 bytes shows 0 KB;
// megabytes carry two decimals. 1536000 bytes is 1500 KB, and 1536000 / 1048576 = 1.4648 shows as
// 1.46. 5368709120 bytes is 5 x 2^30, so 5242880 KB and 5120.00 MB.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FreeSpace,
    ::testing::Values(FreeSpaceCase{0, u"E:\\", "Ready.   Free Space: 0 KB (0.00 MB) in E:\\"},
                      FreeSpaceCase{1023, u"E:\\", "Ready.   Free Space: 0 KB (0.00 MB) in E:\\"},
                      FreeSpaceCase{1536000, u"E:\\Docs\\", "Ready.   Free Space: 1500 KB (1.46 MB) in E:\\Docs\\"},
                      // Beyond 32 bits, as on any stick over 4 GB.
                      FreeSpaceCase{5368709120ull, u"E:\\", "Ready.   Free Space: 5242880 KB (5120.00 MB) in E:\\"}));

// A 200-letter folder makes the text far longer than 99 units; only its first 42 units, through
// "E:\", are checked. 2048 bytes gives 2 KB, and 2048 / 1048576 = 0.002 shows as 0.00 MB.
TEST(FreeSpace, LongFoldersAreCutTo99Units) {
    const std::u16string folder = u"E:\\" + std::u16string(200, u'a') + u"\\";
    const std::u16string text = FreeSpaceText(2048, folder);
    ASSERT_EQ(text.size(), 99u);
    EXPECT_EQ(Printable(text.substr(0, 42)), "Ready.   Free Space: 2 KB (0.00 MB) in E:\\");
}

// id is the timer's identifier as WM_TIMER delivers it; busy means a command is running,
// encrypting that an encryption job is, and expected is the step ChooseTimerStep must pick.
struct TimerCase {
    UINT_PTR id;
    bool busy;
    bool encrypting;
    TimerStep expected;
};

// Names a case as "timer 200, busy" and the like in googletest's output; flags that are false are
// left out.
std::ostream& operator<<(std::ostream& out, const TimerCase& c) {
    return out << "timer " << c.id << (c.busy ? ", busy" : "") << (c.encrypting ? ", encrypting" : "");
}

class TimerSteps : public ::testing::TestWithParam<TimerCase> {};

// The steps are compared as ints, so a mismatch prints as a number.
TEST_P(TimerSteps, RefreshesWaitForCommandsAndEncryption) {
    const TimerCase& c = GetParam();
    EXPECT_EQ(static_cast<int>(ChooseTimerStep(c.id, c.busy, c.encrypting)), static_cast<int>(c.expected));
}

// Read row by row: encryption postpones the refresh, repaint and free-space steps and wins over
// busy when both hold; a running command makes the refreshes and the repaint wait, yet timer 400
// still shows the free space. Identifiers outside the table, 100 and 201, are ignored even while
// encrypting.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerSteps,
    ::testing::Values(
        TimerCase{200, false, false, TimerStep::kRefreshList}, TimerCase{200, true, false, TimerStep::kWait},
        TimerCase{200, false, true, TimerStep::kPostpone}, TimerCase{200, true, true, TimerStep::kPostpone},
        TimerCase{202, false, false, TimerStep::kRefreshListEnabled}, TimerCase{202, true, false, TimerStep::kWait},
        TimerCase{202, false, true, TimerStep::kPostpone}, TimerCase{300, false, false, TimerStep::kRepaint},
        TimerCase{300, true, false, TimerStep::kWait}, TimerCase{300, false, true, TimerStep::kPostpone},
        TimerCase{400, false, false, TimerStep::kShowFreeSpace}, TimerCase{400, true, false, TimerStep::kShowFreeSpace},
        TimerCase{400, false, true, TimerStep::kPostpone}, TimerCase{1000, false, false, TimerStep::kCheckIdle},
        // The idle close never ends the program under a running command or job.
        TimerCase{1000, true, false, TimerStep::kWait}, TimerCase{1000, false, true, TimerStep::kWait},
        TimerCase{100, false, false, TimerStep::kIgnore}, TimerCase{201, false, true, TimerStep::kIgnore}));

// The menu as one line: "id text" per entry, "-" for a separator, ">" before
// entries of the open-with submenu.
std::string MenuText(const std::vector<ContextMenuEntry>& entries) {
    std::string text;
    for (const ContextMenuEntry& entry : entries) {
        // Entries are joined with " | "; the submenu mark comes before either the id and text or
        // the dash, so a separator inside the submenu reads ">-".
        if (!text.empty()) text += " | ";
        if (entry.inOpenWithSubmenu) text += ">";
        text += entry.id == 0 ? "-" : std::to_string(entry.id) + " " + Printable(entry.text);
    }
    return text;
}

// name only labels the case in output; facts is what the menu is built from, and expected is the
// MenuText line it must give.
struct ContextMenuCase {
    const char* name;
    ContextMenuFacts facts;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const ContextMenuCase& c) { return out << c.name; }

// The program name is always Notepad, which shows up as the ">300 Notepad" entry when a program is
// offered.
ContextMenuFacts Facts(bool focused, bool clipboard, bool container, int selected, OpenWithOffer offer) {
    ContextMenuFacts facts;
    facts.hasFocusedItem = focused;
    facts.clipboardHasFiles = clipboard;
    facts.focusedIsContainer = container;
    facts.selectedCount = selected;
    facts.openWith = offer;
    facts.programName = u"Notepad";
    return facts;
}

class ContextMenu : public ::testing::TestWithParam<ContextMenuCase> {};

// Builds the list's menu from the case's facts and compares it as one MenuText line.
TEST_P(ContextMenu, IsBuiltForTheFocusedItem) {
    EXPECT_EQ(MenuText(ContextMenuEntries(GetParam().facts)), GetParam().expected);
}

// Open-with entries need one focused item: the container offered kChooseProgram gets a plain "107
// Open With...", while a plain file offered kProgram gets a submenu with the program as 300 and
// the same 107 reading "Choose Program...". Two selected items drop open-with although the offer
// is kProgram, and so does kNothing. Without a focused item only Refresh is left, plus Paste when
// the clipboard holds files. Containers offer Decrypt where plain files offer Encrypt.
INSTANTIATE_TEST_SUITE_P(
    Items, ContextMenu,
    ::testing::Values(
        ContextMenuCase{"empty folder", Facts(false, false, false, 0, OpenWithOffer::kProgram),
                        "104 Refresh Directory"},
        ContextMenuCase{"empty folder, files on the clipboard", Facts(false, true, false, 0, OpenWithOffer::kNothing),
                        "104 Refresh Directory | - | 110 Paste"},
        ContextMenuCase{"container without a program", Facts(true, false, true, 1, OpenWithOffer::kChooseProgram),
                        "104 Refresh Directory | - | 103 Decrypt | 106 Decrypt to ... | 102 Run or open | - | "
                        "107 Open With... | - | 108 Cut | 109 Copy | - | 100 Rename | 101 Delete"},
        ContextMenuCase{
            "plain file with a program, files on the clipboard", Facts(true, true, false, 1, OpenWithOffer::kProgram),
            "104 Refresh Directory | - | 105 Encrypt | - | >300 Notepad | >- | >107 Choose Program... | - | "
            "108 Cut | 109 Copy | 110 Paste | - | 100 Rename | 101 Delete"},
        ContextMenuCase{
            "two items selected", Facts(true, false, false, 2, OpenWithOffer::kProgram),
            "104 Refresh Directory | - | 105 Encrypt | - | 108 Cut | 109 Copy | - | 100 Rename | 101 Delete"},
        ContextMenuCase{
            "program that runs itself", Facts(true, false, false, 1, OpenWithOffer::kNothing),
            "104 Refresh Directory | - | 105 Encrypt | - | 108 Cut | 109 Copy | - | 100 Rename | 101 Delete"}));

// An empty association gives nothing when the second argument is true and the choose-program entry
// when it is false; a command that is only "%1" offers nothing, and one naming a program offers
// that program.
TEST(OpenWithOffer, FollowsTheAssociation) {
    EXPECT_EQ(ChooseOpenWithOffer(u"", true), OpenWithOffer::kNothing);
    EXPECT_EQ(ChooseOpenWithOffer(u"", false), OpenWithOffer::kChooseProgram);
    EXPECT_EQ(ChooseOpenWithOffer(u"%1", false), OpenWithOffer::kNothing);
    EXPECT_EQ(ChooseOpenWithOffer(u"C:\\Windows\\notepad.exe", false), OpenWithOffer::kProgram);
}

// The facts are given as {root, clipboard}; at the drive's root Rename, Delete and the separator
// before them go, while Open, the encryption entries and New Folder stay.
TEST(TreeContextMenu, ActsOnTheFolderAndSparesTheRoot) {
    struct Case {
        const char* name;
        TreeMenuFacts facts;
        const char* expected;
    };
    const Case cases[] = {
        {"a folder",
         {false, false},
         "111 Open in the list | - | 112 Encrypt | 113 Decrypt | 114 Decrypt to ... | - | 117 New Folder | - | "
         "116 Rename | 115 Delete"},
        {"a folder, files on the clipboard",
         {false, true},
         "111 Open in the list | - | 112 Encrypt | 113 Decrypt | 114 Decrypt to ... | - | 117 New Folder | "
         "110 Paste | - | 116 Rename | 115 Delete"},
        {"the drive's root",
         {true, false},
         "111 Open in the list | - | 112 Encrypt | 113 Decrypt | 114 Decrypt to ... | - | 117 New Folder"},
    };
    // The case's name is streamed, so a failure says which of the three built the wrong menu.
    for (const Case& c : cases) EXPECT_EQ(MenuText(TreeContextMenuEntries(c.facts)), c.expected) << c.name;
}

// ------------------------------------------------------ the real window --

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Takes only a WM_QUIT waiting in this thread's queue, removing it so it cannot end a later
// message loop, and hands back its exit code; other messages stay queued.
bool TakeQuit(WPARAM* code) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    *code = message.wParam;
    return true;
}

// Whether the main window's timer is armed; asking disarms it.
bool TimerArmed(UINT_PTR id) { return KillTimer(g_explorer.mainWindow, id) != 0; }

// The refresh, resize, repaint and free-space timers; the idle-close timer is not among them.
// KillTimer on a timer that is not armed just returns zero, so this can run at any time.
void KillRefreshTimers() {
    for (UINT_PTR id : {kTimerListRefresh, kTimerResizeRefresh, kTimerRepaint, kTimerFreeSpace})
        KillTimer(g_explorer.mainWindow, id);
}

// A clock whose ticks the test sets by hand; its file time is always zero.
class FixedClock : public platform::Clock {
public:
    uint64_t NowFileTime() override { return 0; }
    uint32_t TickCount() override { return tick; }
    uint32_t LastInputTick() override { return lastInput; }
    // tick stands for the current tick count and lastInput for the tick of the last input;
    // IdleClose sets the gap between them.
    uint32_t tick = 0;
    uint32_t lastInput = 0;
};

// One main window for every test: under Wine, destroying an active
// top-level window stalls for two seconds.
HWND SharedMainWindow() {
    // Built on the first call only; the static TempDir lives until the program ends, so the
    // window's folder stays on disk for every test.
    static HWND window = [] {
        static TempDir drive;
        // Two folders and a file holding the ten characters of "some notes": the three entries and
        // the 10 bytes the list summary tests count.
        CreateDirectoryW(platform::W(drive / u"Letters"), nullptr);
        CreateDirectoryW(platform::W(drive / u"Photos"), nullptr);
        WriteAll(drive / u"notes.txt", "some notes");
        // The window is made over the working directory's drive, so the directory is changed
        // before it exists.
        SetCurrentDirectoryW(platform::W(drive.path()));
        // The tree shows the test's folder rather than the whole drive.
        g_dirTree.SetRootPath(drive.path().substr(0, drive.path().size() - 1));
        // The real explorer is connected before the class is registered and the window created;
        // PumpPending then handles what the creation queued before any test looks at the window.
        ConnectExplorer();
        RegisterMainClass(Instance());
        CreateMainWindow(Instance(), SW_SHOW);
        PumpPending();
        return g_explorer.mainWindow;
    }();
    return window;
}

class MainWindowTest : public ::testing::Test {
protected:
    // Each test starts from the one window with no pending messages, no refresh timer armed, no
    // quit left by an earlier test and no command running.
    void SetUp() override {
        window_ = SharedMainWindow();
        ASSERT_NE(window_, nullptr);
        PumpPending();
        KillRefreshTimers();
        // Drains every WM_QUIT, since the idle-close tests and the close of a bare window leave
        // one behind.
        WPARAM ignored = 0;
        while (TakeQuit(&ignored)) {
        }
        ASSERT_FALSE(IsCommandBusy());
    }
    // Re-enables the window in case a test ended inside a disabling busy state, so the next test's
    // clicks still reach it.
    void TearDown() override {
        KillRefreshTimers();
        EnableWindow(window_, TRUE);
    }

    // A click as the mouse makes it: move, press at downX, drag with the button held to upX and
    // release there, all at y = 20, inside the toolbar's 46 pixels at 96 DPI.
    void ClickToolbar(int downX, int upX) {
        HWND toolbar = g_explorer.toolbar.window;
        SendMessageW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(downX, 20));
        SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(downX, 20));
        SendMessageW(toolbar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(upX, 20));
        SendMessageW(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(upX, 20));
    }

    // The shared window, fetched again in each SetUp.
    HWND window_ = nullptr;
    // A new ScriptedPrompt per test; it records the file and folder requests and the messages a
    // command shows.
    ScriptedPrompt prompt_;
};

// Toolbar x positions in client pixels at 96 DPI that fall inside the Encrypt, Delete and Refresh
// buttons.
constexpr int kEncryptButtonX = 90;
constexpr int kDeleteButtonX = 350;
constexpr int kRefreshButtonX = 420;

// A program file shows an icon of its own; files of other types share theirs.
TEST_F(MainWindowTest, ProgramFilesGetIconsOfTheirOwnOtherTypesShareOne) {
    // The window's current folder is synced first, so the files land in the folder the list shows
    // and RefreshList(false) lists them.
    SyncCurrentFolder();
    const platform::Path folder = g_explorer.currentFolder;
    const std::u16string names[] = {u"tool.exe", u"setup.exe", u"a.txt", u"b.txt"};
    for (const std::u16string& name : names) WriteAll(folder + name, "MZ");
    g_fileList.RefreshList(false);
    // Finds a file's row by its last path component and asks the list view for its image index; -2
    // marks a name not found, apart from the -1 a list view uses for a callback image.
    auto image = [](const std::u16string& name) {
        for (int row = 0; row < g_fileList.ItemCount(); ++row) {
            const FileListItem* record = g_fileList.ItemRecord(row);
            if (!record || LastComponent(record->entry.path) != name) continue;
            LVITEMW item{};
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            ListView_GetItem(g_fileList.hwnd(), &item);
            return item.iImage;
        }
        return -2;
    };
    const int tool = image(u"tool.exe");
    const int setup = image(u"setup.exe");
    const int a = image(u"a.txt");
    const int b = image(u"b.txt");
    // The files are removed and the list re-read before any assertion, since a failing ASSERT
    // returns at once and would leave them for later tests.
    for (const std::u16string& name : names) DeleteFileW(platform::W(folder + name));
    g_fileList.RefreshList(false);
    ASSERT_NE(tool, -2) << "tool.exe is not listed";
    EXPECT_NE(tool, setup) << "two programs share one icon";
    EXPECT_EQ(a, b);
}

TEST_F(MainWindowTest, IsCreatedOverTheWorkingDrive) {
    // The drive letter is the first character of the working directory, uppercased in place so it
    // matches the title whatever case the system returned.
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    CharUpperBuffW(folder, 1);
    const char16_t letter = static_cast<char16_t>(folder[0]);

    wchar_t title[128] = {};
    GetWindowTextW(window_, title, 128);
    EXPECT_EQ(Printable(reinterpret_cast<const char16_t*>(title)), Printable(MainWindowTitle(letter)));
    EXPECT_EQ(g_explorer.driveLetter, letter);
    // The window must also be the one platform::MainWindow reports, carry a menu, hold the status
    // bar and splitter under control IDs 91 and 95, and route toolbar clicks to RunCommand.
    EXPECT_EQ(platform::MainWindow(), static_cast<platform::WindowRef>(window_));
    EXPECT_EQ(GetMenu(window_) != nullptr, true);
    EXPECT_EQ(GetDlgCtrlID(g_explorer.statusBar), 91);
    EXPECT_EQ(GetDlgCtrlID(g_explorer.splitter), 95);
    EXPECT_EQ(g_explorer.toolbar.callback, &RunCommand);
}

// GetWindowRect gives screen coordinates; mapping both corners, the RECT read as two POINTs, into
// the parent gives the child's place in the parent's client area.
RECT ChildRect(HWND child) {
    RECT area{};
    GetWindowRect(child, &area);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&area), 2);
    return area;
}

TEST_F(MainWindowTest, ToolbarSplitterAndStatusBarFillTheClientArea) {
    // Only the size changes. At 96 DPI the toolbar is 46 pixels tall, the splitter runs from there
    // to the status bar's top, and all three span the client width.
    SetWindowPos(window_, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window_, &client);
    const RECT toolbar = ChildRect(g_explorer.toolbar.window);
    const RECT splitter = ChildRect(g_explorer.splitter);
    const RECT status = ChildRect(g_explorer.statusBar);

    EXPECT_EQ(toolbar.left, 0);
    EXPECT_EQ(toolbar.top, 0);
    EXPECT_EQ(toolbar.right, client.right);
    EXPECT_EQ(toolbar.bottom, 46);
    EXPECT_EQ(splitter.left, 0);
    EXPECT_EQ(splitter.top, 46);
    EXPECT_EQ(splitter.right, client.right);
    EXPECT_EQ(splitter.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.right, client.right);
    // The resize asks for one re-read of the list a little later.
    EXPECT_TRUE(TimerArmed(kTimerResizeRefresh));
}

TEST_F(MainWindowTest, NestedBusyStatesRestoreTheOuterOne) {
    // A status that does not begin with "Ready.", so restoring it can be told apart from the
    // free-space text that replaces a Ready status.
    SetStatusText(u"Renamed E:\\a to E:\\b");
    SavedStatus outer;
    // true disables the window; outer keeps the current status so EndBusy can put it back.
    BeginBusy(true, &outer, u"Processing Command");
    EXPECT_TRUE(IsCommandBusy());
    EXPECT_FALSE(IsWindowEnabled(window_));
    EXPECT_EQ(Printable(StatusText()), "Processing Command");

    SavedStatus inner;
    BeginBusy(true, &inner, u"Refreshing Directory");
    EXPECT_EQ(Printable(StatusText()), "Refreshing Directory");
    // Ends come in the reverse order of the begins: ending inner brings back the outer command's
    // text and keeps the busy state.
    EndBusy(inner);
    // The outer command still runs: nothing may start, nothing may be clicked.
    EXPECT_TRUE(IsCommandBusy());
    EXPECT_FALSE(IsWindowEnabled(window_));
    EXPECT_EQ(Printable(StatusText()), "Processing Command");

    EndBusy(outer);
    EXPECT_FALSE(IsCommandBusy());
    EXPECT_TRUE(IsWindowEnabled(window_));
    EXPECT_EQ(Printable(StatusText()), "Renamed E:\\a to E:\\b");
}

// With false the busy state is set but the window stays clickable.
TEST_F(MainWindowTest, BusyWithoutDisablingLeavesTheWindowEnabled) {
    SavedStatus saved;
    BeginBusy(false, &saved, u"Refreshing Directory");
    EXPECT_TRUE(IsCommandBusy());
    EXPECT_TRUE(IsWindowEnabled(window_));
    EndBusy(saved);
    EXPECT_FALSE(IsCommandBusy());
}

// BusyScope begins the state when built and ends it at its closing brace. As the saved text begins
// with "Ready.", ending recomputes the free space instead of restoring the stale figures.
TEST_F(MainWindowTest, EndingABusyStateThatStartedAtReadyRecomputesTheFreeSpace) {
    SetStatusText(u"Ready. stale figures");
    { BusyScope busy(true, u"Processing Command"); }
    // "Ready.   Free Space: " is 21 units: six for "Ready.", three spaces and twelve for "Free
    // Space: ".
    const std::u16string text = StatusText();
    const std::u16string tail = u" in " + g_explorer.currentFolder;
    EXPECT_EQ(Printable(text.substr(0, 21)), "Ready.   Free Space: ");
    // Guards the substr below, whose start would underflow for a text shorter than the tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(Printable(text.substr(text.size() - tail.size())), Printable(tail));
}

TEST_F(MainWindowTest, ToolbarClickRunsTheButtonsCommand) {
    ClickToolbar(kEncryptButtonX, kEncryptButtonX);
    // Nothing is selected: Encrypt asks for files to import, and the prompt cancels.
    ASSERT_EQ(prompt_.fileRequests().size(), 1u);
    EXPECT_EQ(Printable(prompt_.fileRequests()[0].title), "Select files for encryption");
    EXPECT_TRUE(prompt_.shown().empty());
    // The command ran inside a busy state that has ended.
    EXPECT_FALSE(IsCommandBusy());
    EXPECT_TRUE(IsWindowEnabled(window_));
}

// Pressed over Encrypt and released over Delete: Delete runs, and at the drive's root it refuses
// with a message.
TEST_F(MainWindowTest, ToolbarClickCountsWhereTheButtonIsReleased) {
    ClickToolbar(kEncryptButtonX, kDeleteButtonX);
    ASSERT_EQ(prompt_.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt_.shown()[0].text), "You may not delete the root directory on the drive.");
}

// Refresh does not read the list itself; it arms the list-refresh timer, which TimerArmed then
// disarms so it cannot fire in a later test.
TEST_F(MainWindowTest, ToolbarRefreshAsksTheTimerToReReadTheList) {
    ClickToolbar(kRefreshButtonX, kRefreshButtonX);
    EXPECT_TRUE(prompt_.shown().empty());
    EXPECT_TRUE(TimerArmed(kTimerListRefresh));
}

TEST_F(MainWindowTest, ToolbarAndCommandsAreIgnoredWhileBusy) {
    // While the scope holds, toolbar clicks, RunCommand and menu WM_COMMANDs all do nothing: no
    // message, no refresh timer, and the busy text untouched.
    BusyScope busy(true, u"Processing Command");
    ClickToolbar(kEncryptButtonX, kEncryptButtonX);
    ClickToolbar(kRefreshButtonX, kRefreshButtonX);
    RunCommand(command::kDelete);
    SendMessageW(window_, WM_COMMAND, IDM_FILE_ENCRYPT, 0);
    SendMessageW(window_, WM_COMMAND, IDM_FILE_DECRYPT, 0);
    SendMessageW(window_, WM_COMMAND, IDM_FILE_REFRESH, 0);
    EXPECT_TRUE(prompt_.shown().empty());
    EXPECT_FALSE(TimerArmed(kTimerListRefresh));
    EXPECT_EQ(Printable(StatusText()), "Processing Command");
}

// A menu item and the message its command must show with nothing selected at the drive's root.
struct MenuCase {
    int id;
    const char* message;
};

class MenuCommands : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

// Exactly one message shows, and the command's busy state has ended by the time SendMessage
// returns.
TEST_P(MenuCommands, ReachTheirCommand) {
    SendMessageW(window_, WM_COMMAND, GetParam().id, 0);
    ASSERT_EQ(prompt_.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt_.shown()[0].text), GetParam().message);
    EXPECT_FALSE(IsCommandBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Menu, MenuCommands,
    ::testing::Values(MenuCase{IDM_FILE_OPEN, "You must select a file in the right window in order to run or open it."},
                      MenuCase{IDM_FILE_DELETE, "You may not delete the root directory on the drive."}));

TEST_F(MainWindowTest, MenuEncryptAndDecryptWithoutSelectionAskForFilesAndForAFolder) {
    // Index -1 applies the change to every item, clearing the selection so both commands take
    // their no-selection path.
    ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED);
    SendMessageW(window_, WM_COMMAND, IDM_FILE_ENCRYPT, 0);
    SendMessageW(window_, WM_COMMAND, IDM_FILE_DECRYPT, 0);
    ASSERT_EQ(prompt_.fileRequests().size(), 1u);
    EXPECT_EQ(Printable(prompt_.fileRequests()[0].title), "Select files for encryption");
    ASSERT_EQ(prompt_.folderTitles().size(), 1u);
    // The decrypt title names the current folder after the fixed wording.
    EXPECT_EQ(Printable(prompt_.folderTitles()[0]),
              "Select the destination folder to decrypt " + Printable(g_explorer.currentFolder));
    EXPECT_TRUE(prompt_.shown().empty());
    EXPECT_FALSE(IsCommandBusy());
}

// Refresh only arms the list timer, which the check disarms; the Delete key, sent as WM_KEYUP,
// becomes the Delete command.
TEST_F(MainWindowTest, MenuRefreshAndTheDeleteKeyArriveAsCommands) {
    SendMessageW(window_, WM_COMMAND, IDM_FILE_REFRESH, 0);
    EXPECT_TRUE(TimerArmed(kTimerListRefresh));
    SendMessageW(window_, WM_KEYUP, VK_DELETE, 0);
    ASSERT_EQ(prompt_.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt_.shown()[0].text), "You may not delete the root directory on the drive.");
}

class WaitingTimers : public MainWindowTest, public ::testing::WithParamInterface<UINT_PTR> {};

// Armed for a minute, the timer never fires on its own here; only the sent WM_TIMER runs it.
TEST_P(WaitingTimers, StayArmedWhileBusyAndRunOnceAfterwards) {
    const UINT_PTR id = GetParam();
    SetTimer(window_, id, 60000, nullptr);
    {
        BusyScope busy(true, u"Processing Command");
        // While busy the timer's work waits: the status keeps the command's text and the timer
        // stays armed. TimerArmed disarms it, so it is armed again to see what the handler does
        // once the command has ended.
        SendMessageW(window_, WM_TIMER, id, 0);
        EXPECT_EQ(Printable(StatusText()), "Processing Command");
        EXPECT_TRUE(TimerArmed(id));
        SetTimer(window_, id, 60000, nullptr);
    }
    // After the busy state the same message does its work once and kills its timer, leaving the
    // window idle and enabled.
    SendMessageW(window_, WM_TIMER, id, 0);
    EXPECT_FALSE(TimerArmed(id));
    EXPECT_FALSE(IsCommandBusy());
    EXPECT_TRUE(IsWindowEnabled(window_));
}

INSTANTIATE_TEST_SUITE_P(Refreshes, WaitingTimers,
                         ::testing::Values(kTimerListRefresh, kTimerResizeRefresh, kTimerRepaint));

// Starts from a status that is not the free space; one tick puts the free space back and disarms
// the timer, so it does not fire again.
TEST_F(MainWindowTest, FreeSpaceTimerPutsTheFreeSpaceBackOnce) {
    SetStatusText(u"Renamed E:\\a to E:\\b");
    SetTimer(window_, kTimerFreeSpace, 60000, nullptr);
    SendMessageW(window_, WM_TIMER, kTimerFreeSpace, 0);
    EXPECT_EQ(Printable(StatusText().substr(0, 21)), "Ready.   Free Space: ");
    EXPECT_FALSE(TimerArmed(kTimerFreeSpace));
}

class IdleClose : public MainWindowTest {
protected:
    // The last input lies 61000 ms back, just over the one-minute idle time set below; the
    // config's own value is kept and put back in TearDown.
    void SetUp() override {
        MainWindowTest::SetUp();
        clock_.lastInput = 1000;
        clock_.tick = 1000 + 61000;
        platform::SetClock(&clock_);
        savedMinutes_ = g_config.idleCloseMinutes();
        g_config.setIdleCloseMinutes(1);
    }
    // Undoes SetUp in reverse order before the base TearDown.
    void TearDown() override {
        g_config.setIdleCloseMinutes(savedMinutes_);
        platform::SetClock(nullptr);
        MainWindowTest::TearDown();
    }
    FixedClock clock_;
    int32_t savedMinutes_ = 0;
};

// Past the idle time one tick posts a quit with exit code 0.
TEST_F(IdleClose, QuitsAfterTheIdleTime) {
    SendMessageW(window_, WM_TIMER, kTimerIdleClose, 0);
    WPARAM code = 99;
    ASSERT_TRUE(TakeQuit(&code));
    EXPECT_EQ(code, 0u);
}

TEST_F(IdleClose, StaysWhileTheUserIsActive) {
    // 59000 ms since the last input is under the minute, so no quit is posted.
    clock_.tick = 1000 + 59000;
    SendMessageW(window_, WM_TIMER, kTimerIdleClose, 0);
    WPARAM code = 99;
    EXPECT_FALSE(TakeQuit(&code));
}

TEST_F(IdleClose, WaitsForARunningCommand) {
    {
        // The tick that comes while the command runs posts no quit, not even once the scope has
        // ended.
        BusyScope busy(true, u"Processing Command");
        SendMessageW(window_, WM_TIMER, kTimerIdleClose, 0);
    }
    WPARAM code = 99;
    EXPECT_FALSE(TakeQuit(&code));
    // The next tick after the command closes the program.
    SendMessageW(window_, WM_TIMER, kTimerIdleClose, 0);
    EXPECT_TRUE(TakeQuit(&code));
}

// The quit is posted before the busy state; ending the state and PumpMessages must both leave the
// WM_QUIT queued with its code 7, so the program's own loop can still end.
TEST_F(MainWindowTest, PumpingInsideACommandKeepsAQuitRequest) {
    PostQuitMessage(7);
    { BusyScope busy(true, u"Processing Command"); }
    PumpMessages();
    WPARAM code = 0;
    ASSERT_TRUE(TakeQuit(&code));
    EXPECT_EQ(code, 7u);
}

// ---------------------------------------------- the list summary and layout --

class MainWindowOverDrive : public MainWindowTest {
protected:
    // Shows the layout folder in the list, with a trailing backslash, and reads it; these tests
    // expect to find there the three entries SharedMainWindow made.
    void SetUp() override {
        MainWindowTest::SetUp();
        folderBefore_ = g_explorer.currentFolder;
        g_explorer.currentFolder = g_explorer.layoutFolder;
        if (g_explorer.currentFolder.back() != u'\\') g_explorer.currentFolder += u'\\';
        g_fileList.RefreshList(false);
    }
    void TearDown() override {
        // The tests after these find the list as they expect it: empty, nothing selected.
        ListView_DeleteAllItems(g_fileList.hwnd());
        // The folder the list showed before SetUp is put back.
        g_explorer.currentFolder = folderBefore_;
        MainWindowTest::TearDown();
    }
    std::u16string folderBefore_;
};

// Finds a row by display name, -1 when none matches; each row must have a record.
int IndexOf(const std::u16string& name) {
    for (int i = 0; i < g_fileList.ItemCount(); ++i)
        if (g_fileList.ItemRecord(i)->entry.displayName == name) return i;
    return -1;
}

TEST_F(MainWindowOverDrive, StatusBarSummarisesTheListButLeavesARunningCommandsTextAlone) {
    // Letters, Photos and notes.txt (10 bytes).
    ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED);
    // The summary follows a change some time later, so it is polled for up to 3000 ms. Folders add
    // no bytes: with Letters and notes.txt selected the size is notes.txt's 10 bytes.
    EXPECT_TRUE(WaitUntil([] { return ListSummaryShown() == u"3 items"; }, 3000)) << Printable(ListSummaryShown());
    ListView_SetItemState(g_fileList.hwnd(), IndexOf(u"notes.txt"), LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(g_fileList.hwnd(), IndexOf(u"Letters"), LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(WaitUntil([] { return ListSummaryShown() == u"3 items, 2 selected (10 bytes)"; }, 3000))
        << Printable(ListSummaryShown());

    {
        // Inside a busy scope, selecting all changes the selection but neither the status text nor
        // the summary, even after the full 400 ms wait.
        BusyScope busy(true, u"Encrypting E:\\notes.txt");
        g_fileList.SelectAllItems();
        WaitUntil([] { return false; }, 400);
        EXPECT_EQ(Printable(StatusText()), "Encrypting E:\\notes.txt");
        EXPECT_EQ(Printable(ListSummaryShown()), "3 items, 2 selected (10 bytes)") << "changed while a command ran";
    }
    // No wait here: once the scope has ended the summary must already show three selected, still
    // 10 bytes since the third item is a folder.
    EXPECT_EQ(Printable(ListSummaryShown()), "3 items, 3 selected (10 bytes)") << "not brought up to date at the end";
}

TEST_F(MainWindowOverDrive, TheLayoutAsLeftIsWrittenBesideTheProgramAndHiddenFromTheList) {
    // Window at (40, 50) sized 720 x 530, so the saved right and bottom are 40 + 720 = 760 and 50
    // + 530 = 580.
    SetWindowPos(window_, nullptr, 40, 50, 720, 530, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(g_explorer.splitter, SPM_SETPOS, 222, 0);
    ListView_SetColumnWidth(g_fileList.hwnd(), kColumnSize, 131);
    // The sort in force is kept so it can be restored; the loop sorts by the modified column until
    // that column is descending.
    const ListSortState sortBefore = g_fileList.sortState();
    while (g_fileList.sortState().directions[kColumnModified] != kSortDescending)
        g_fileList.SortByColumn(kColumnModified);
    SaveMainWindowLayout();

    // The layout is read back from the layout folder and must match each value set above, together
    // with the DPI it was written at.
    const LayoutRecord saved = LoadLayout(g_explorer.layoutFolder);
    EXPECT_EQ(saved.dpi, static_cast<int32_t>(g_explorer.dpi));
    ASSERT_TRUE(saved.hasWindow) << "no window place written";
    EXPECT_EQ(saved.left, 40);
    EXPECT_EQ(saved.top, 50);
    EXPECT_EQ(saved.right, 760);
    EXPECT_EQ(saved.bottom, 580);
    EXPECT_EQ(saved.treeWidth, 222);
    EXPECT_EQ(saved.columnWidths[kColumnSize], 131);
    EXPECT_EQ(saved.sortColumn, kColumnModified);
    EXPECT_EQ(saved.sortDirection, kSortDescending);

    // The layout file now sits in the listed folder, yet the list must still hold only its three
    // entries.
    g_fileList.RefreshList(false);
    EXPECT_EQ(IndexOf(u"Vaultkeep.layout"), -1) << "the layout file is listed";
    EXPECT_EQ(g_fileList.ItemCount(), 3);
    // Sort and tree width are put back so later tests find the window as before.
    g_fileList.RestoreSort(sortBefore.column, sortBefore.directions[sortBefore.column]);
    SendMessageW(g_explorer.splitter, SPM_SETPOS, kInitialTreeWidth, 0);
}

RECT WindowArea(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return area;
}

// The icon width of an image list, or 0 when there is none or its size cannot be read.
int SmallIconSizeOf(HIMAGELIST images) {
    int width = 0, height = 0;
    return images && ImageList_GetIconSize(images, &width, &height) ? width : 0;
}

// WM_DPICHANGED: toolbar, status bar, tree width, columns, font and the icons
// of both panes follow the new DPI and the window takes the place the system
// suggests; back again, all is as it was.
TEST_F(MainWindowTest, MovingToAMonitorOfTwiceTheDpiDoublesTheLayout) {
    // Every pixel figure below assumes the window starts at 96 DPI.
    ASSERT_EQ(g_explorer.dpi, 96u) << "the test prefix is expected at 96 DPI";
    SetWindowPos(window_, nullptr, 10, 10, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(g_explorer.splitter, SPM_SETPOS, 180, 0);
    const int sizeColumn = ListView_GetColumnWidth(g_fileList.hwnd(), kColumnSize);
    LOGFONTW fontBefore{};
    GetObjectW(g_explorer.font.get(), sizeof fontBefore, &fontBefore);

    // The rectangle the system would suggest on the new monitor, 900 x 700 at (10, 10);
    // WM_DPICHANGED carries the new DPI in both halves of wParam.
    RECT twice{10, 10, 10 + 900, 10 + 700};
    SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&twice));
    const RECT area = WindowArea(window_);
    EXPECT_EQ(area.right - area.left, 900);
    EXPECT_EQ(area.bottom - area.top, 700);
    // At 192 DPI each size doubles: toolbar 46 to 92, tree width 180 to 360, small icons 16 to 32.
    // The column and font checks leave one unit of slack for rounding.
    EXPECT_EQ(g_explorer.toolbar.height, 92);
    EXPECT_EQ(ChildRect(g_explorer.toolbar.window).bottom, 92);
    EXPECT_EQ(ChildRect(g_explorer.splitter).top, 92);
    EXPECT_EQ(SendMessageW(g_explorer.splitter, SPM_GETPOS, 0, 0), 360);
    EXPECT_GE(ListView_GetColumnWidth(g_fileList.hwnd(), kColumnSize), 2 * sizeColumn - 1);
    LOGFONTW fontAfter{};
    GetObjectW(g_explorer.font.get(), sizeof fontAfter, &fontAfter);
    EXPECT_NEAR(std::abs(fontAfter.lfHeight), 2 * std::abs(fontBefore.lfHeight), 1);
    EXPECT_EQ(SmallIconSizeOf(ListView_GetImageList(g_fileList.hwnd(), LVSIL_SMALL)), 32) << "list icons not redrawn";
    EXPECT_EQ(SmallIconSizeOf(TreeView_GetImageList(g_dirTree.hwnd(), TVSIL_NORMAL)), 32) << "tree icons not redrawn";

    // Back at 96 DPI with the old rectangle the sizes return; the column may be one off after two
    // roundings.
    RECT back{10, 10, 10 + 700, 10 + 500};
    SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(g_explorer.toolbar.height, 46);
    EXPECT_EQ(ChildRect(g_explorer.splitter).top, 46);
    EXPECT_EQ(SendMessageW(g_explorer.splitter, SPM_GETPOS, 0, 0), 180);
    EXPECT_NEAR(ListView_GetColumnWidth(g_fileList.hwnd(), kColumnSize), sizeColumn, 1);
    EXPECT_EQ(SmallIconSizeOf(ListView_GetImageList(g_fileList.hwnd(), LVSIL_SMALL)), 16);
    EXPECT_EQ(SmallIconSizeOf(TreeView_GetImageList(g_dirTree.hwnd(), TVSIL_NORMAL)), 16);
}

// The size step follows the screen's pixel width and is then scaled by dpi / 96: 2048 x 1536 at
// 192 takes 980 x 700, doubled to 1960 x 1400, at ((2048 - 1960) / 2, (1536 - 1400) / 2) = (44,
// 68). At 144 the factor is 1.5: 1470 x 1050 at (225, 15) on 1920 x 1080. On 1024 x 768 at 192 the
// doubled 880 x 640 exceeds the screen, so the window is cut to the whole screen at (0, 0).
TEST(MainWindowPlacementAtDpi, StatedSizesScaleButStayOnTheScreen) {
    const struct {
        int screenWidth, screenHeight;
        UINT dpi;
        WindowPlacement expected;
    } cases[] = {
        {1024, 768, 96, {72, 64, 880, 640}},
        {2048, 1536, 192, {44, 68, 1960, 1400}},
        {1920, 1080, 144, {225, 15, 1470, 1050}},
        {1024, 768, 192, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        const WindowPlacement got = MainWindowPlacement(c.screenWidth, c.screenHeight, c.dpi);
        EXPECT_EQ(got.x, c.expected.x) << c.dpi;
        EXPECT_EQ(got.y, c.expected.y) << c.dpi;
        EXPECT_EQ(got.width, c.expected.width) << c.dpi;
        EXPECT_EQ(got.height, c.expected.height) << c.dpi;
    }
}

// A plain window of the main class, not the shared one, for the tests that end it.
HWND BareMainWindow() {
    // The shared window is made first, so the main class is registered before another window of it
    // is created.
    SharedMainWindow();
    wchar_t className[101] = {};
    // The class name comes from the string resource; 101 units hold up to 100 characters and the
    // terminator.
    LoadStringW(Instance(), IDS_CLASS_NAME, className, 101);
    // Each test that makes one ends it, so one object serves them all.
    static CMainWindow bare;
    return bare.Create(Instance(), className, L"Exit test");
}

TEST_F(MainWindowTest, CloseWhileBusyKeepsTheWindow) {
    HWND window = BareMainWindow();
    ASSERT_NE(window, nullptr);
    {
        // Inside the busy scope neither WM_CLOSE nor the Exit command destroys the window.
        BusyScope busy(true, u"Processing Command");
        SendMessageW(window, WM_CLOSE, 0, 0);
        SendMessageW(window, WM_COMMAND, IDM_FILE_EXIT, 0);
        EXPECT_TRUE(IsWindow(window));
    }
    // Once the command has ended, WM_CLOSE destroys the window and posts a quit, which TakeQuit
    // removes again.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    WPARAM code = 99;
    EXPECT_TRUE(TakeQuit(&code));
}

TEST_F(MainWindowTest, ExitEndsTheMessageLoop) {
    HWND window = BareMainWindow();
    ASSERT_NE(window, nullptr);
    // Posted rather than sent, so the loop below delivers it as the program's own loop would.
    PostMessageW(window, WM_COMMAND, IDM_FILE_EXIT, 0);
    MSG message;
    int rounds = 0;
    BOOL got = 0;
    // GetMessage returns 0 on WM_QUIT, ending the loop; the 10000-round cap stops a hang if no
    // quit comes and leaves got above zero, so the check below fails.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0 && ++rounds < 10000) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EXPECT_EQ(got, 0);
    // The quit's wParam is the exit code, 0 for Exit.
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(IsWindow(window));
    // The shared window lives on.
    EXPECT_TRUE(IsWindow(window_));
}

// ------------------------------------------------------- the command table --

std::vector<int> MenuIds(HMENU menu) {
    // Walks the menu depth-first: a submenu contributes its items' IDs, while separators (ID 0)
    // and entries GetMenuItemID answers with -1 are left out.
    std::vector<int> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU submenu = GetSubMenu(menu, i)) {
            const std::vector<int> inner = MenuIds(submenu);
            ids.insert(ids.end(), inner.begin(), inner.end());
        } else if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1)) {
            ids.push_back(static_cast<int>(id));
        }
    }
    return ids;
}

// A menu item, accelerator or context choice without a record does nothing
// at all when chosen; two records sharing one would leave the second unreachable.
TEST(CommandTable, EveryMenuItemAcceleratorAndContextChoiceReachesExactlyOneRecord) {
    // Pointer equality shows each lookup lands on this very record, so no earlier record claims
    // the same code, menu ID or context choice.
    for (const CommandRecord& record : CommandTable()) {
        if (record.code != command::kNoCode) EXPECT_EQ(CommandForCode(record.code), &record) << record.code;
        if (record.menuId) EXPECT_EQ(CommandForMenu(record.menuId), &record) << record.menuId;
        for (int id : record.contextIds)
            if (id) EXPECT_EQ(CommandForContextChoice(id), &record) << id;
        EXPECT_NE(record.handler, nullptr);
    }

    HMENU menu = LoadMenuW(Instance(), MAKEINTRESOURCEW(IDR_MAINMENU));
    ASSERT_NE(menu, nullptr);
    const std::vector<int> menuIds = MenuIds(menu);
    DestroyMenu(menu);
    // The main menu resource holds 16 command items, each of which must have a record.
    EXPECT_EQ(menuIds.size(), 16u);
    for (int id : menuIds) EXPECT_NE(CommandForMenu(id), nullptr) << "menu item " << id;

    HACCEL table = LoadAcceleratorsW(Instance(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    // Room for 64 accelerators; CopyAcceleratorTableW returns how many it copied.
    ACCEL keys[64] = {};
    const int count = CopyAcceleratorTableW(table, keys, 64);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) EXPECT_NE(CommandForMenu(keys[i].cmd), nullptr) << "accelerator " << keys[i].cmd;
    // The Edit menu's items are reached by their keys as well.
    for (int id : {IDM_EDIT_CUT, IDM_EDIT_COPY, IDM_EDIT_PASTE, IDM_SELECT_ALL}) {
        bool bound = false;
        for (int i = 0; i < count; ++i) bound = bound || keys[i].cmd == id;
        EXPECT_TRUE(bound) << "no key for Edit menu item " << id;
    }

    // The tree menu for root and non-root, with and without files on the clipboard.
    for (bool root : {false, true})
        for (bool clipboard : {false, true})
            for (const ContextMenuEntry& entry : TreeContextMenuEntries({root, clipboard}))
                if (entry.id)
                    EXPECT_NE(CommandForContextChoice(entry.id), nullptr) << "tree context choice " << entry.id;

    // All 24 list menus from focus, clipboard, container and offer, each with one item selected.
    for (bool focused : {false, true})
        for (bool clipboard : {false, true})
            for (bool container : {false, true})
                for (OpenWithOffer offer :
                     {OpenWithOffer::kNothing, OpenWithOffer::kChooseProgram, OpenWithOffer::kProgram})
                    for (const ContextMenuEntry& entry :
                         ContextMenuEntries(Facts(focused, clipboard, container, 1, offer)))
                        if (entry.id)
                            EXPECT_NE(CommandForContextChoice(entry.id), nullptr) << "context choice " << entry.id;
}

// Stands in for the explorer and writes down what a command asks of it.
class RecordingExplorer : public ExplorerView {
public:
    // main is handed out as mainWindow; folder is what currentFolder reports.
    RecordingExplorer(HWND main, platform::Path folder) : main_(main), folder_(std::move(folder)) {}

    // Only an owner for windows: asking for it changes nothing.
    HWND mainWindow() const override { return main_; }
    // Every other member records its name in calls, with the row or text where there is one, and
    // answers a neutral value: no window, no selection, no row.
    HWND listWindow() const override { return Note("listWindow", HWND{}); }
    HWND treeWindow() const override { return Note("treeWindow", HWND{}); }
    platform::Path currentFolder() const override { return Note("currentFolder", folder_); }
    void setCurrentFolder(const platform::Path&) override { Note("setCurrentFolder"); }
    void syncCurrentFolder() override { Note("syncCurrentFolder"); }
    std::vector<std::u16string> selection() const override { return Note("selection", std::vector<std::u16string>{}); }
    int selectedCount() const override { return Note("selectedCount", 0); }
    int focusedRow() const override { return Note("focusedRow", -1); }
    bool rowEntry(int, ListEntry*) const override { return Note("rowEntry", false); }
    int findRow(const platform::Path&) const override { return Note("findRow", -1); }
    void updateRow(const platform::Path&, int) override { Note("updateRow"); }
    void setRowPath(int, const platform::Path&) override { Note("setRowPath"); }
    void selectAll() override { Note("selectAll"); }
    // The focus is the real window's: keys are pressed in its panes.
    bool focusInTree() const override {
        return Note("focusInTree", g_dirTree.hwnd() && GetFocus() == g_dirTree.hwnd());
    }
    void focusList() override { Note("focusList"); }
    void focusTree() override { Note("focusTree"); }
    void refreshSoon(unsigned ms) override { Note("refreshSoon " + std::to_string(ms)); }
    void refreshList(bool) override { Note("refreshList"); }
    void refillList() override { Note("refillList"); }
    void redrawTree() override { Note("redrawTree"); }
    bool editSelectedRowLabel() override { return Note("editSelectedRowLabel", false); }
    void editFocusedRowLabel() override { Note("editFocusedRowLabel"); }
    void editTreeFolderLabel() override { Note("editTreeFolderLabel"); }
    void editRowLabel(int row) override { Note("editRowLabel " + std::to_string(row)); }
    POINT contextMenuPoint(bool tree) const override {
        return Note(std::string("contextMenuPoint ") + (tree ? "tree" : "list"), POINT{});
    }
    void showFolder(const platform::Path&) override { Note("showFolder"); }
    void forgetFolder(const platform::Path&) override { Note("forgetFolder"); }
    bool selectedFolderHasParent() const override { return Note("selectedFolderHasParent", false); }
    void showParentFolder() override { Note("showParentFolder"); }
    void rescanTree() override { Note("rescanTree"); }
    // busy answers from the same flag beginBusy and endBusy keep, and SavedStatus::wasBusy lets a
    // nested end restore the outer state.
    bool busy() const override { return Note("busy", busy_); }
    void beginBusy(bool, SavedStatus* saved, const std::u16string& text) override {
        Note("beginBusy " + Printable(text));
        saved->wasBusy = busy_;
        busy_ = true;
    }
    void endBusy(const SavedStatus& saved) override {
        Note("endBusy");
        busy_ = saved.wasBusy;
    }
    void showStatus(const std::u16string& text) override { Note("showStatus " + Printable(text)); }
    void pumpMessages() override { Note("pumpMessages"); }
    // Runs the work at once on the calling thread and leaves no record.
    void runOnUiThread(const std::function<void()>& work) override { work(); }

    // mutable so the const queries can record themselves.
    mutable std::vector<std::string> calls;
    // Tests set busy_ directly to play a command that is already running.
    bool busy_ = false;

private:
    // One Note records a call that returns nothing; the other records the call and passes its
    // answer through, so each override fits on one line.
    void Note(const std::string& call) const { calls.push_back(call); }
    template <typename T>
    T Note(const std::string& call, T answer) const {
        calls.push_back(call);
        return answer;
    }

    HWND main_;
    platform::Path folder_;
};

class CommandDoors : public MainWindowTest {
protected:
    // From here on commands see the recorder in place of the real explorer; TearDown connects the
    // real one again before the base TearDown.
    void SetUp() override {
        MainWindowTest::SetUp();
        UseExplorerView(&explorer_);
    }
    void TearDown() override {
        ConnectExplorer();
        MainWindowTest::TearDown();
    }

    // What one way in made the command ask of the explorer and show the user.
    template <typename Door>
    std::vector<std::string> Through(Door door) {
        // Both records start empty, so the result holds only what this one door caused: the
        // explorer calls in order, then one "message ..." entry per text shown.
        explorer_.calls.clear();
        prompt_.Clear();
        door();
        std::vector<std::string> seen = explorer_.calls;
        for (const ShownMessage& shown : prompt_.shown()) seen.push_back("message " + Printable(shown.text));
        return seen;
    }

    void ClickToolbarButton(int code) {
        for (const ToolbarButton& button : g_explorer.toolbar.buttons) {
            if (button.command != code) continue;
            // Clicks the middle of the button that runs the code; a code with no button fails the
            // test.
            const int x = button.x + button.width / 2;
            ClickToolbar(x, x);
            return;
        }
        ADD_FAILURE() << "no toolbar button runs command " << code;
    }

    // Declared before explorer_, so it exists when explorer_ is built from its path: members are
    // initialised in declaration order.
    TempDir folder_;
    RecordingExplorer explorer_{SharedMainWindow(), folder_.path()};
};

// The toolbar, the main menu and the context menu start a command exactly as
// its code does, and none of them starts it while another command runs.
TEST_F(CommandDoors, EveryDoorOfACommandRunsWhatItsCodeRuns) {
    int toolbarDoors = 0;
    for (const CommandRecord& record : CommandTable()) {
        if (record.code == command::kNoCode) continue;
        SCOPED_TRACE("command " + std::to_string(record.code));
        // RunCommand gives the reference record; its second and third calls must be a busy state
        // titled "Processing Command" and a sync of the current folder.
        const std::vector<std::string> expected = Through([&] { RunCommand(record.code); });
        ASSERT_GE(expected.size(), 3u);
        EXPECT_EQ(expected[1], "beginBusy Processing Command");
        EXPECT_EQ(expected[2], "syncCurrentFolder");

        std::vector<std::function<void()>> doors;
        if (record.menuId) doors.push_back([&] { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(record.menuId, 0), 0); });
        for (int id : record.contextIds)
            if (id) doors.push_back([id] { RunContextChoice(id); });
        if (record.toolbarBitmap) {
            doors.push_back([&] { ClickToolbarButton(record.code); });
            ++toolbarDoors;
        }
        // Each door must record exactly the same calls; with busy_ set it may only ask whether a
        // command runs and do nothing more.
        for (const std::function<void()>& door : doors) {
            EXPECT_EQ(Through(door), expected);
            explorer_.busy_ = true;
            EXPECT_EQ(Through(door), std::vector<std::string>{"busy"}) << "started while another command ran";
            explorer_.busy_ = false;
        }
    }
    // The number of commands with a toolbar bitmap must equal the number of toolbar buttons.
    EXPECT_EQ(toolbarDoors, kToolbarButtonCount);
}

// Only the recorder claims a command is running; Exit must still keep the shared window.
TEST_F(CommandDoors, ExitWaitsForTheRunningCommand) {
    explorer_.busy_ = true;
    SendMessageW(window_, WM_COMMAND, IDM_FILE_EXIT, 0);
    EXPECT_TRUE(IsWindow(window_));
}

// ------------------------------------------------------------- the keys --

struct KeyCase {
    // Labels the case in googletest's output.
    const char* name;
    bool inTree;  // the focus is in the tree, else in the list
    // The virtual-key code; control, shift and alt say which modifiers are held while it is
    // pressed.
    UINT key;
    bool control;
    bool shift;
    bool alt;
    // A call or message the key leads to, and one it must not lead to.
    const char* expected;
    // May be null when nothing is ruled out.
    const char* absent;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

class Keys : public CommandDoors, public ::testing::WithParamInterface<KeyCase> {
protected:
    // The key as the system delivers it to the focused window: posted, with
    // the modifier keys held in the thread's keyboard state, and taken
    // through the program's message pump with its accelerators.
    void Press(HWND window, UINT key, bool control, bool shift, bool alt) {
        // Modifiers go into the keyboard state before posting, so code that reads key states while
        // handling the key sees them, and are cleared afterwards so no later key seems held.
        HoldModifiers(control, shift, alt);
        // With Alt held the key comes as WM_SYSKEYDOWN, whose lParam sets bit 29, the context
        // code; the repeat count in the low word is 1 in both forms.
        PostMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 | (1 << 29)) : 1);
        PumpMainWindowMessages();
        HoldModifiers(false, false, false);
    }
    // Sets only the high bit, 0x80, which marks a key as down, for Ctrl, Shift and Alt; the rest
    // of the state stays as read.
    static void HoldModifiers(bool control, bool shift, bool alt) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_CONTROL] = control ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_MENU] = alt ? 0x80 : 0;
        SetKeyboardState(state);
    }
    static bool Has(const std::vector<std::string>& seen, const std::string& call) {
        return std::find(seen.begin(), seen.end(), call) != seen.end();
    }
    // Lists the recorded calls in brackets for failure messages.
    static std::string Joined(const std::vector<std::string>& seen) {
        std::string text;
        for (const std::string& call : seen) text += " [" + call + "]";
        return text;
    }
};

// Every key reaches its command through the main window's table wherever the
// focus is, the list or the tree, and acts on the pane that has the focus.
TEST_P(Keys, ReachTheirCommandFromThePaneWithTheFocus) {
    const KeyCase& c = GetParam();
    // The window is brought to the foreground before the pane takes the focus; the assert stops a
    // case whose focus went elsewhere.
    HWND pane = c.inTree ? g_dirTree.hwnd() : g_fileList.hwnd();
    SetForegroundWindow(window_);
    SetFocus(pane);
    ASSERT_EQ(GetFocus(), pane);
    // expected must appear among the recorded calls or shown messages; absent, where given, must
    // not.
    const std::vector<std::string> seen = Through([&] { Press(pane, c.key, c.control, c.shift, c.alt); });
    EXPECT_TRUE(Has(seen, c.expected)) << "expected [" << c.expected << "], saw" << Joined(seen);
    if (c.absent) EXPECT_FALSE(Has(seen, c.absent)) << "saw" << Joined(seen);
}

// F5 rescans in the tree but asks for a refresh 200 ms away in the list; Enter in the tree moves
// to the list without reading a selection; Ctrl+A in the tree asks where the focus is and selects
// nothing; F2 in the tree edits the folder label, never a row.
INSTANTIATE_TEST_SUITE_P(
    Explorer, Keys,
    ::testing::Values(
        KeyCase{"F5 in the tree", true, VK_F5, false, false, false, "rescanTree", nullptr},
        KeyCase{"F5 in the list", false, VK_F5, false, false, false, "refreshSoon 200", nullptr},
        KeyCase{"Delete in the tree", true, VK_DELETE, false, false, false,
                "message You may not delete the root directory on the drive.", nullptr},
        KeyCase{"F2 in the tree", true, VK_F2, false, false, false, "editTreeFolderLabel", "editSelectedRowLabel"},
        KeyCase{"F2 in the list", false, VK_F2, false, false, false, "editSelectedRowLabel", nullptr},
        KeyCase{"Enter in the list", false, VK_RETURN, false, false, false,
                "message You must select a file in the right window in order to run or open it.", nullptr},
        KeyCase{"Enter in the tree", true, VK_RETURN, false, false, false, "focusList", "selection"},
        KeyCase{"Backspace in the list", false, VK_BACK, false, false, false, "showParentFolder", nullptr},
        KeyCase{"Alt+Up in the tree", true, VK_UP, false, false, true, "showParentFolder", nullptr},
        KeyCase{"Tab in the list", false, VK_TAB, false, false, false, "focusTree", nullptr},
        KeyCase{"Shift+Tab in the tree", true, VK_TAB, false, true, false, "focusList", nullptr},
        KeyCase{"F6 in the tree", true, VK_F6, false, false, false, "focusList", nullptr},
        KeyCase{"Ctrl+X in the list", false, 'X', true, false, false, "selection", nullptr},
        KeyCase{"Ctrl+C in the list", false, 'C', true, false, false, "selection", nullptr},
        // The tree's folder, never the list's rows; at the drive's root nothing.
        KeyCase{"Ctrl+X in the tree", true, 'X', true, false, false, "selectedFolderHasParent", "selection"},
        KeyCase{"Ctrl+C in the tree", true, 'C', true, false, false, "selectedFolderHasParent", "selection"},
        KeyCase{"Ctrl+A in the list", false, 'A', true, false, false, "selectAll", nullptr},
        KeyCase{"Ctrl+A in the tree", true, 'A', true, false, false, "focusInTree", "selectAll"},
        KeyCase{"Shift+F10 in the list", false, VK_F10, false, true, false, "contextMenuPoint list", nullptr},
        KeyCase{"the menu key in the tree", true, VK_APPS, false, false, false, "contextMenuPoint tree", nullptr},
        KeyCase{"Ctrl+Shift+N in the list", false, 'N', true, true, false, "editRowLabel -1", nullptr}));

// A label being edited keeps its own keys: Backspace and Ctrl+C edit its text.
TEST_F(Keys, AnEditBoxKeepsItsKeys) {
    // An edit box inside the list stands for a label being edited, holding "abc" with the caret
    // set after the last letter.
    HWND edit = CreateWindowExW(0, L"Edit", L"abc", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, g_fileList.hwnd(), nullptr,
                                Instance(), nullptr);
    ASSERT_NE(edit, nullptr);
    SetForegroundWindow(window_);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 3, 3);
    // Backspace removes the c, leaving "ab"; Ctrl+C with nothing selected leaves the text as it
    // is, and neither key may reach the recorder.
    const std::vector<std::string> seen = Through([&] {
        Press(edit, VK_BACK, false, false, false);
        Press(edit, 'C', true, false, false);
    });
    wchar_t text[16] = {};
    // The text is read before the box is destroyed.
    GetWindowTextW(edit, text, 16);
    DestroyWindow(edit);
    EXPECT_STREQ(text, L"ab") << "Backspace did not reach the edit box";
    EXPECT_TRUE(seen.empty()) << "a key for the edit box ran a command:" << Joined(seen);
}

}  // namespace
