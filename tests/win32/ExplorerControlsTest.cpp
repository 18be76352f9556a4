// The explorer's splitter and toolbar as real windows in this process, driven
// with the messages a person's mouse and keyboard produce.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "explorer/ExplorerState.h"
#include "explorer/Splitter.h"
#include "explorer/Toolbar.h"
#include "tests/win32/PumpMessages.h"

namespace {

// ---------------------------------------------------------------- helpers --

constexpr wchar_t kHostClass[] = L"ExplorerControlsTestHost";
// A value HostProc alone returns for WM_NOTIFY, so a test can tell that the host's own answer came
// back through the splitter.
constexpr LRESULT kHostNotifyAnswer = 4321;
// With 400 x 300, a far-side position of 100 puts the bar at 296..300: 400 - 100 - 4.
constexpr int kSplitterWidth = 400;
constexpr int kSplitterHeight = 300;

// Copies of every notification header the host receives. SplitterTest clears it in SetUp and the
// notification test clears it again.
std::vector<NMHDR> g_notifications;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        // The header is copied because lParam points at memory that is valid only during the
        // message.
        g_notifications.push_back(*reinterpret_cast<const NMHDR*>(lParam));
        return kHostNotifyAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handle of the test executable, used for class registration and window creation.
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Runs once, from CreateShared. The return value is not checked; a failure shows up as a failed
// CreateWindowExW.
void RegisterHostClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &HostProc;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus 1 in place of a brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kHostClass;
    RegisterClassExW(&windowClass);
}

// Casting to WORD keeps the low 16 bits of a negative coordinate, as real mouse messages carry it.
// For example, -30 becomes 0xFFE2, and a receiver that sign-extends reads -30 again.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A pane's rectangle in its parent's client coordinates.
RECT PaneRect(HWND pane) {
    RECT area{};
    GetWindowRect(pane, &area);
    // A RECT is two POINTs, so mapping two points converts both corners from screen to parent
    // client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(pane), reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// Rectangles compared as text, so that a failure shows both.
std::string Text(const RECT& r) {
    // Used with EXPECT_EQ so a mismatch prints both rectangles.
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// EnumChildWindows also visits grandchildren. A child destroyed with its parent earlier in the
// walk may already be gone, hence the IsWindow test.
BOOL CALLBACK DestroyChild(HWND child, LPARAM) {
    // TRUE keeps the enumeration going.
    if (IsWindow(child)) DestroyWindow(child);
    return TRUE;
}

// A shown top-level window that holds the controls under test. One serves
// every test: under Wine, destroying an active top-level window stalls for
// two seconds.
class HostWindow {
public:
    HostWindow() {
        // A function-local static is created once, on first use, and every later HostWindow reuses
        // that window.
        static HWND shared = CreateShared();
        window_ = shared;
    }
    // Each test leaves the host as it found it.
    ~HostWindow() {
        // Every child is destroyed, then pending messages are handled, so the next test starts
        // with an empty host.
        EnumChildWindows(window_, &DestroyChild, 0);
        PumpPending();
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND get() const { return window_; }

private:
    // Registers, creates, shows and raises the window, then handles pending messages so that it is
    // active before the first test sends input.
    static HWND CreateShared() {
        RegisterHostClass();
        HWND window = CreateWindowExW(0, kHostClass, L"Explorer controls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20,
                                      20, 700, 500, nullptr, nullptr, Instance(), nullptr);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        PumpPending();
        return window;
    }

    HWND window_ = nullptr;
};

// A list box that keeps exactly the height it is given.
HWND CreatePane(HWND parent) {
    // The layout checks compare exact rectangles, so the list box must not round its height to
    // whole rows. The 10 x 10 size is replaced once the splitter lays the panes out.
    return CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10,
                           parent, nullptr, Instance(), nullptr);
}

// ----------------------------------------------------------------- splitter --

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Asserted in every SetUp, so registering a second time must also report success.
        ASSERT_TRUE(RegisterSplitterClass(Instance()));
        g_notifications.clear();
    }

    // A splitter of 400 x 300 at 0, 0 with two list boxes.
    HWND MakeSplitter(int orientation, int position, int fromFarSide) {
        // Both panes start under the host; the splitter re-parents them, as the layout test
        // checks.
        first_ = CreatePane(host_.get());
        second_ = CreatePane(host_.get());
        const SplitterInfo info{orientation, first_, second_, position, fromFarSide};
        HWND splitter = CreateSplitter(info, Instance(), host_.get());
        // The size is fixed so that all expected rectangles can be written in absolute numbers.
        if (splitter) MoveWindow(splitter, 0, 0, kSplitterWidth, kSplitterHeight, TRUE);
        return splitter;
    }

    // Presses on the bar, moves along the split axis to `to` and ends there.
    void Drag(HWND splitter, int orientation, int from, int to, bool release) {
        // Ten units into the cross axis stays inside the 400 x 300 window in either orientation.
        const int across = 10;
        auto at = [&](int along) {
            // Side by side the split position is x; otherwise it is y.
            return orientation == kSplitSideBySide ? Point(along, across) : Point(across, along);
        };
        SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
        // A move halfway and then one to the end, as a real drag delivers, before the optional
        // release.
        SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, at((from + to) / 2));
        SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, at(to));
        // Leaving the button down lets a test cancel the drag in other ways.
        if (release) SendMessageW(splitter, WM_LBUTTONUP, 0, at(to));
    }

    HostWindow host_;
    HWND first_ = nullptr;
    HWND second_ = nullptr;
};

struct LayoutCase {
    int orientation;
    int fromFarSide;
    int position;
    // Expected rectangles in the splitter's client coordinates, since PaneRect maps to the pane's
    // parent.
    RECT first;
    RECT second;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << "orientation " << c.orientation << ", far " << c.fromFarSide << ", position " << c.position;
}

class SplitterLayout : public SplitterTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SplitterLayout, SetPosPlacesBothPanesAroundTheBar) {
    const LayoutCase& c = GetParam();
    // Attached with the other side and another position, so that SPM_SETPOS
    // has to replace both.
    HWND splitter = MakeSplitter(c.orientation, 37, !c.fromFarSide);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(GetParent(first_), splitter);
    EXPECT_EQ(GetParent(second_), splitter);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(splitter, SPM_GETFIRST, 0, 0)), first_);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(splitter, SPM_GETSECOND, 0, 0)), second_);

    // wParam carries the position and lParam the side it is measured from.
    SendMessageW(splitter, SPM_SETPOS, static_cast<WPARAM>(c.position), c.fromFarSide);
    EXPECT_EQ(Text(PaneRect(first_)), Text(c.first));
    EXPECT_EQ(Text(PaneRect(second_)), Text(c.second));
    DestroyWindow(splitter);
}

// In these cases, 2 splits along x and 1 along y, as the rectangles show. For example, {2, 1, 100}
// puts the bar at 296..300 on a 400-wide splitter, with the first pane ending at 296.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterLayout,
    ::testing::Values(LayoutCase{2, 0, 100, {0, 0, 100, 300}, {104, 0, 400, 300}},
                      LayoutCase{2, 1, 100, {0, 0, 296, 300}, {300, 0, 400, 300}},
                      LayoutCase{1, 0, 80, {0, 0, 400, 80}, {0, 84, 400, 300}},
                      LayoutCase{1, 1, 80, {0, 0, 400, 216}, {0, 220, 400, 300}},
                      // A position that does not fit is held at the edges; no pane gets a negative size.
                      LayoutCase{2, 0, 5000, {0, 0, 396, 300}, {400, 0, 400, 300}},
                      LayoutCase{1, 1, -20, {0, 0, 400, 296}, {0, 300, 400, 300}}));

struct DragCase {
    int orientation;
    int fromFarSide;
    int releaseAt;
    // Width (height) of the first pane after the drag.
    int firstExtent;
};

std::ostream& operator<<(std::ostream& out, const DragCase& c) {
    return out << "orientation " << c.orientation << ", far " << c.fromFarSide << ", released at " << c.releaseAt;
}

class SplitterDrag : public SplitterTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SplitterDrag, ReleasingTheBarSetsThePositionWithinTheWindow) {
    const DragCase& c = GetParam();
    HWND splitter = MakeSplitter(c.orientation, 150, c.fromFarSide);
    ASSERT_NE(splitter, nullptr);
    const int extent = c.orientation == kSplitSideBySide ? kSplitterWidth : kSplitterHeight;
    // The bar is 4 units wide. From the near side, position 150 spans 150..154 with its centre at
    // 152. From the far side, it starts at extent - 150 - 4, for example 246 on a 400-wide
    // splitter, with its centre at 248.
    const int barCentre = c.fromFarSide ? extent - 150 - 2 : 152;

    Drag(splitter, c.orientation, barCentre, c.releaseAt, true);

    const RECT first = PaneRect(first_);
    const RECT second = PaneRect(second_);
    // The first pane's size along the split axis. The second pane must start right after the bar.
    const int firstExtent = c.orientation == kSplitSideBySide ? first.right - first.left : first.bottom - first.top;
    const int secondStart = c.orientation == kSplitSideBySide ? second.left : second.top;
    EXPECT_EQ(firstExtent, c.firstExtent);
    EXPECT_EQ(secondStart, c.firstExtent + kSplitterBarSize);
    EXPECT_EQ(GetCapture(), nullptr) << "the drag kept the mouse";
    DestroyWindow(splitter);
}

// Traced from the cases: from the near side the position is x - 2, so releasing at 200 gives 198.
// From the far side it is extent - x - 1, so 200 gives 199 and a first pane of 400 - 199 - 4 =
// 197. Both are held to 0..extent - 4.
INSTANTIATE_TEST_SUITE_P(Cases, SplitterDrag,
                         ::testing::Values(
                             // To x 1: position 0, the left pane disappears.
                             DragCase{2, 0, 1, 0},
                             // Past the right edge: width - 4, the right pane disappears.
                             DragCase{2, 0, 450, 396},
                             // Left of the window (negative client x).
                             DragCase{2, 0, -30, 0}, DragCase{2, 0, 200, 198},
                             // Measured from the right: position = width - x - 1.
                             DragCase{2, 1, 200, 400 - 199 - 4}, DragCase{2, 1, 1, 0}, DragCase{2, 1, 450, 396},
                             DragCase{1, 0, 1, 0}, DragCase{1, 0, 350, 296}, DragCase{1, 1, 100, 300 - 199 - 4}));

TEST_F(SplitterTest, EscapeDuringADragKeepsThePanesAndGivesTheFocusBack) {
    HWND splitter = MakeSplitter(kSplitSideBySide, 120, 0);
    ASSERT_NE(splitter, nullptr);
    // The focus is put on a pane first, so that its return after the cancel can be checked.
    SetFocus(second_);
    ASSERT_EQ(GetFocus(), second_);

    Drag(splitter, kSplitSideBySide, 122, 300, false);
    // Dragging the bar takes the focus and the mouse capture.
    EXPECT_EQ(GetFocus(), splitter) << "the bar should hold the focus while dragged";
    EXPECT_EQ(GetCapture(), splitter);
    // Escape cancels the drag. The focus goes back to second_, the capture is released, and the
    // panes keep the position 120 they had before the drag.
    SendMessageW(splitter, WM_KEYDOWN, VK_ESCAPE, 0);

    EXPECT_EQ(GetFocus(), second_);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Text(PaneRect(first_)), "{0, 0, 120, 300}");
    // The button coming up after the cancel must not move the bar.
    SendMessageW(splitter, WM_LBUTTONUP, 0, Point(300, 10));
    EXPECT_EQ(Text(PaneRect(first_)), "{0, 0, 120, 300}");
    DestroyWindow(splitter);
}

TEST_F(SplitterTest, LosingTheFocusDuringADragCancelsIt) {
    HWND splitter = MakeSplitter(kSplitSideBySide, 120, 0);
    ASSERT_NE(splitter, nullptr);
    SetFocus(second_);
    Drag(splitter, kSplitSideBySide, 122, 300, false);

    // Moving the focus away in the middle of a drag acts like Escape: the capture is dropped and
    // the later button-up does not move the bar.
    SetFocus(first_);

    EXPECT_EQ(GetFocus(), first_) << "the focus should stay where it was sent";
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageW(splitter, WM_LBUTTONUP, 0, Point(300, 10));
    EXPECT_EQ(Text(PaneRect(first_)), "{0, 0, 120, 300}");
    DestroyWindow(splitter);
}

TEST_F(SplitterTest, RefusesBadAttachments) {
    HWND first = CreatePane(host_.get());
    HWND second = CreatePane(host_.get());
    // Orientations 3 and 0 are both refused.
    EXPECT_EQ(CreateSplitter(SplitterInfo{3, first, second, 100, 0}, Instance(), host_.get()), nullptr);
    EXPECT_EQ(CreateSplitter(SplitterInfo{0, first, second, 100, 0}, Instance(), host_.get()), nullptr);
    // A refused creation leaves the pane under its old parent.
    EXPECT_EQ(GetParent(first), host_.get());

    HWND splitter = MakeSplitter(kSplitSideBySide, 100, 0);
    ASSERT_NE(splitter, nullptr);
    // SPM_ATTACH without a SplitterInfo returns -1.
    EXPECT_EQ(SendMessageW(splitter, SPM_ATTACH, 0, 0), -1);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(splitter, SPM_GETFIRST, 0, 0)), first_)
        << "a refused attachment leaves the current one alone";
    DestroyWindow(splitter);

    // The second pane cannot be attached: the splitter is not kept, and the
    // first pane survives it with its old parent.
    EXPECT_EQ(CreateSplitter(SplitterInfo{2, first, nullptr, 100, 0}, Instance(), host_.get()), nullptr);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(GetParent(first), host_.get());
}

TEST_F(SplitterTest, NotificationsFromAPaneReachTheParent) {
    // The list view class must be registered before CreateWindowExW can make one.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND splitter = MakeSplitter(kSplitSideBySide, 100, 0);
    ASSERT_NE(splitter, nullptr);
    // Common controls keep the parent they were created under as the target
    // of their notifications: the list is born inside the splitter.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 10, 10, splitter,
                                reinterpret_cast<HMENU>(77), Instance(), nullptr);
    const SplitterInfo info{kSplitSideBySide, first_, list, 100, 0};
    // SPM_ATTACH returns 0 when it accepts the panes.
    ASSERT_EQ(SendMessageW(splitter, SPM_ATTACH, 0, reinterpret_cast<LPARAM>(&info)), 0);
    // Notifications sent while the list was created and attached are dropped, so only the focus
    // change counts.
    g_notifications.clear();

    // Clicking into the list gives it the focus; it tells its parent.
    SetFocus(list);

    bool seen = false;
    // The notification must arrive with the list as sender and NM_SETFOCUS as code.
    for (const NMHDR& header : g_notifications) seen |= header.hwndFrom == list && header.code == NM_SETFOCUS;
    EXPECT_TRUE(seen) << "the list's NM_SETFOCUS did not reach the host";

    NMHDR header{list, 77, static_cast<UINT>(LVN_ITEMCHANGED)};
    // The return value proves that the splitter forwards WM_NOTIFY to the host and passes the
    // host's result back to the sender.
    EXPECT_EQ(SendMessageW(splitter, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&header)), kHostNotifyAnswer)
        << "the parent's answer must come back to the pane";
    DestroyWindow(splitter);
}

// ------------------------------------------------------------------ toolbar --

std::vector<int> g_commands;
// Toolbar callback: appends each command it is asked to run.
void RecordCommand(int command) { g_commands.push_back(command); }

// Keeps the command-busy flag set for its lifetime.
class BusyScope {
public:
    // Sets the explorer's global busy flag; the destructor clears it at the end of the scope, so
    // later clicks in the same test act normally.
    BusyScope() { g_explorer.commandBusy = true; }
    ~BusyScope() { g_explorer.commandBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Half the button height of 46 at 100 %.
constexpr int kButtonMiddleY = 23;
// Button i starts at 5 + 65 * i and is 50 wide, so its middle is 25 further on. For example, index
// 5 gives 355.
int ButtonMiddleX(int index) { return 5 + 65 * index + 25; }
// These are button indices, not command numbers. Per the command table, index 1 runs command 0 and
// index 5 runs command 5.
constexpr int kEncrypt = 1;
constexpr int kDecrypt = 2;
constexpr int kOpen = 4;
constexpr int kDelete = 5;

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        // Created with a fresh state per test. The callback is set once the window exists.
        window_ = CreateToolbar(state_, host_.get());
        ASSERT_NE(window_, nullptr);
        state_.callback = &RecordCommand;
        // 660 wide covers all seven buttons; the last one ends at 5 + 65 * 6 + 50 = 445.
        MoveWindow(window_, 0, 0, 660, kToolbarHeight, TRUE);
    }
    // Only the toolbar is destroyed; the shared host stays up for the next test.
    void TearDown() override { DestroyWindow(window_); }

    void Move(int x, int y) { SendMessageW(window_, WM_MOUSEMOVE, 0, Point(x, y)); }
    void Press(int x, int y) { SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y)); }
    void Release(int x, int y) { SendMessageW(window_, WM_LBUTTONUP, 0, Point(x, y)); }
    // The move comes first so that the button is hot before the press, as with a real mouse.
    void Click(int x, int y) {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }

    // Read straight from the toolbar state rather than from the drawing.
    std::vector<int> HotButtons() const {
        std::vector<int> hot;
        for (int i = 0; i < kToolbarButtonCount; ++i)
            if (state_.buttons[i].hot) hot.push_back(i);
        return hot;
    }
    std::vector<int> PressedButtons() const {
        std::vector<int> pressed;
        for (int i = 0; i < kToolbarButtonCount; ++i)
            if (state_.buttons[i].pressed) pressed.push_back(i);
        return pressed;
    }

    HostWindow host_;
    ToolbarState state_;
    HWND window_ = nullptr;
};

TEST_F(ToolbarTest, LoadsEveryPicture) {
    BITMAP background{};
    ASSERT_NE(state_.background.get(), nullptr);
    GetObjectW(state_.background.get(), sizeof(background), &background);
    // The background strip at 100 % is 1400 x 46, and the button height is taken from its 46.
    EXPECT_EQ(background.bmWidth, 1400);
    EXPECT_EQ(background.bmHeight, 46);
    EXPECT_NE(state_.endImage.get(), nullptr);
    for (const ToolbarButton& button : state_.buttons) EXPECT_NE(button.bitmap.get(), nullptr) << button.command;
}

TEST_F(ToolbarTest, EachButtonRunsItsCommand) {
    // Command run by each button index, left to right.
    const int expected[kToolbarButtonCount] = {2, 0, 1, 8, 3, 5, 6};
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        g_commands.clear();
        Click(ButtonMiddleX(i), kButtonMiddleY);
        EXPECT_EQ(g_commands, std::vector<int>{expected[i]}) << "button " << i + 1;
    }
}

TEST_F(ToolbarTest, EdgesBelongToTheButtonAndGapsToNone) {
    struct EdgeCase {
        int x;
        int y;
        std::vector<int> commands;
    };
    // The Create button covers x 5..55 and y 0..46, both bounds included; x 56..69 is the gap
    // before Encrypt. Refresh, index 6, ends at 5 + 390 + 50 = 445.
    const EdgeCase cases[] = {
        {5, 0, {2}},     // top-left corner of Create
        {55, 46, {2}},   // bottom-right corner of Create, both bounds included
        {60, 20, {}},    // between Create and Encrypt
        {56, 20, {}},    // one past Create
        {69, 20, {}},    // one before Encrypt
        {445, 20, {6}},  // right edge of Refresh
        {600, 20, {}},   // beyond the buttons
    };
    for (const EdgeCase& c : cases) {
        g_commands.clear();
        Click(c.x, c.y);
        EXPECT_EQ(g_commands, c.commands) << "at " << c.x << ", " << c.y;
    }
}

TEST_F(ToolbarTest, PressOnEncryptReleaseOnDeleteRunsDelete) {
    Move(ButtonMiddleX(kEncrypt), kButtonMiddleY);
    Press(ButtonMiddleX(kEncrypt), kButtonMiddleY);
    // The press marks only the button under the mouse.
    EXPECT_EQ(PressedButtons(), std::vector<int>{kEncrypt});

    Move(ButtonMiddleX(kDelete), kButtonMiddleY);
    EXPECT_EQ(HotButtons(), std::vector<int>{kDelete});
    // Moving off the pressed button lets it up, and the button now under the mouse becomes hot.
    EXPECT_TRUE(PressedButtons().empty()) << "leaving a button lets it up";
    Release(ButtonMiddleX(kDelete), kButtonMiddleY);

    // A release over a button other than the pressed one still runs the command of the button
    // under the mouse.
    EXPECT_EQ(g_commands, std::vector<int>{5});
    EXPECT_TRUE(PressedButtons().empty());
    EXPECT_EQ(HotButtons(), std::vector<int>{kDelete});
}

TEST_F(ToolbarTest, MovingLightsOnlyTheButtonUnderTheMouse) {
    Move(ButtonMiddleX(kDecrypt), kButtonMiddleY);
    EXPECT_EQ(HotButtons(), std::vector<int>{kDecrypt});
    Move(ButtonMiddleX(kOpen), kButtonMiddleY);
    EXPECT_EQ(HotButtons(), std::vector<int>{kOpen});
    // 62 lies in the gap between the first button, which ends at 55, and the second, which starts
    // at 70.
    Move(62, kButtonMiddleY);
    EXPECT_TRUE(HotButtons().empty());
    EXPECT_TRUE(g_commands.empty()) << "moving alone runs nothing";
}

TEST_F(ToolbarTest, WhileACommandRunsTheMouseDoesNothing) {
    {
        BusyScope busy;
        // While busy, the click neither lights nor presses a button and runs nothing.
        Click(ButtonMiddleX(kEncrypt), kButtonMiddleY);
        EXPECT_TRUE(g_commands.empty());
        EXPECT_TRUE(HotButtons().empty()) << "buttons must not light up while busy";
        EXPECT_TRUE(PressedButtons().empty());
    }
    Click(ButtonMiddleX(kEncrypt), kButtonMiddleY);
    // Once the flag is cleared, the same click runs Encrypt's command 0.
    EXPECT_EQ(g_commands, std::vector<int>{0});
}

TEST_F(ToolbarTest, MouseLeaveClearsHotAndPressed) {
    Move(ButtonMiddleX(kOpen), kButtonMiddleY);
    Press(ButtonMiddleX(kOpen), kButtonMiddleY);
    ASSERT_EQ(HotButtons(), std::vector<int>{kOpen});
    ASSERT_EQ(PressedButtons(), std::vector<int>{kOpen});

    // Leaving the window drops the hot and pressed marks without running the pressed button's
    // command.
    SendMessageW(window_, WM_MOUSELEAVE, 0, 0);

    EXPECT_TRUE(HotButtons().empty());
    EXPECT_TRUE(PressedButtons().empty());
    EXPECT_TRUE(g_commands.empty());
}

}  // namespace

namespace {

SIZE PictureSize(HBITMAP bitmap) {
    BITMAP info{};
    // A null or unreadable bitmap gives 0 x 0, so the size checks fail by value instead of reading
    // garbage.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// Each DPI gets the picture set drawn nearest to it, never one stretched by
// the system, and the buttons lie where their pictures are drawn.
TEST_F(ToolbarTest, PicturesAndButtonsFollowTheDpi) {
    const struct {
        UINT dpi;
        int percent;
    } cases[] = {{96, 100}, {110, 100}, {120, 150}, {144, 150}, {168, 200}, {192, 200}, {288, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
        SetToolbarDpi(state_, c.dpi);
        // Integer arithmetic: 46 * 150 / 100 = 69 and 46 * 200 / 100 = 92.
        const int height = 46 * c.percent / 100;
        EXPECT_EQ(state_.scalePercent, c.percent);
        EXPECT_EQ(state_.height, height);
        EXPECT_EQ(PictureSize(state_.background.get()).cy, height);
        EXPECT_EQ(PictureSize(state_.endImage.get()).cx, 256 * c.percent / 100);
        EXPECT_EQ(PictureSize(state_.endImage.get()).cy, height);
        for (int i = 0; i < kToolbarButtonCount; ++i) {
            const ToolbarButton& button = state_.buttons[i];
            // Button positions scale with the same percent. At 150 % button 1 starts at 70 * 150 /
            // 100 = 105 and is 75 wide.
            EXPECT_EQ(button.x, (5 + 65 * i) * c.percent / 100) << "button " << i + 1;
            EXPECT_EQ(button.width, 50 * c.percent / 100) << "button " << i + 1;
            EXPECT_EQ(button.height, height) << "button " << i + 1;
            // Each picture has exactly its button's size, so it is drawn without stretching.
            EXPECT_EQ(PictureSize(button.bitmap.get()).cx, button.width) << "button " << i + 1;
            EXPECT_EQ(PictureSize(button.bitmap.get()).cy, height) << "button " << i + 1;
        }
    }
    // A click at 200 % lands on the button drawn there.
    SetToolbarDpi(state_, 192);
    // Twice the 660 used at 100 %, so all buttons fit at 200 %.
    MoveWindow(window_, 0, 0, 1320, state_.height, TRUE);
    g_commands.clear();
    // Delete's middle at 100 % is 355, and doubled it is 710. At 200 % Delete starts at (5 + 325)
    // * 2 = 660 and is 100 wide, so the click falls inside it and runs command 5.
    Click(ButtonMiddleX(kDelete) * 2, kButtonMiddleY * 2);
    EXPECT_EQ(g_commands, std::vector<int>{5});
}

}  // namespace
