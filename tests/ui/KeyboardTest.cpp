// The explorer driven from the keyboard as a person does it: keys typed into
// the system's input queue reach whichever pane has the focus, and the
// folder tree's right click brings up its own menu.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

const wchar_t kPassword[] = L"secret12";
const wchar_t kDeleteCaption[] = L"Delete Confirmation";
const wchar_t kPopupMenuClass[] = L"#32768";
constexpr int kTreeId = 93;
constexpr int kListId = 32771;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsExtended(WORD key) {
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_DELETE:
    case VK_APPS: return true;
    default: return false;
    }
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

class KeyboardTest : public UiTest {
protected:
    void PrepareDrive() { CreateVaultWithFolders(kDriveR, kPassword); }

    // Logs in and waits until both panes show the drive.
    void Open(Process* program) {
        *program = Launch(kDriveR);
        main_ = LogIn(*program, kDriveR, kPassword);
        ASSERT_TRUE(main_);
        tree_ = FindDescendant(main_, WC_TREEVIEWW, kTreeId);
        list_ = FindDescendant(main_, WC_LISTVIEWW, kListId);
        ASSERT_TRUE(tree_ && list_) << "no tree or list in the main window";
        ASSERT_TRUE(WaitUntil([&] { return Row(*program, L"notes.txt") != -1; })) << "the list shows no files";
        ASSERT_TRUE(WaitUntil([&] { return TreeItemPaths(*program, tree_).size() >= 3; })) << "the tree is empty";
    }

    // Presses the keys of a chord in order and lets them go in reverse, as
    // fingers do, into the window that has the focus. A person waits for the
    // window to be ready: keys pressed while it re-reads a folder, disabled,
    // are lost.
    void Press(std::initializer_list<WORD> chord) {
        HWND status = FindDescendant(main_, STATUSCLASSNAMEW);
        WaitUntil([&] { return IsWindowEnabled(main_) && Text(status).rfind(L"Ready", 0) == 0; }, 5000);
        SetForegroundWindow(main_);
        std::vector<INPUT> inputs;
        for (WORD key : chord) inputs.push_back(KeyInput(key, false));
        for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) inputs.push_back(KeyInput(*key, true));
        ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    }
    void Type(const std::wstring& text) {
        SetForegroundWindow(main_);
        std::vector<INPUT> inputs;
        for (wchar_t c : text) {
            for (bool up : {false, true}) {
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wScan = c;
                input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
                inputs.push_back(input);
            }
        }
        ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    }

    // The window of the program that has the keyboard focus.
    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) return nullptr;
        return info.hwndFocus;
    }
    bool AwaitFocus(HWND window) {
        return WaitUntil([&] { return Focus() == window; }, 5000);
    }
    // The in-place editor of a label, which has the keyboard once editing starts.
    bool AwaitEditor() {
        return WaitUntil(
            [&] {
                HWND focus = Focus();
                wchar_t name[16] = {};
                return focus && GetClassNameW(focus, name, 16) && _wcsicmp(name, L"Edit") == 0;
            },
            5000);
    }

    int Row(const Process& program, const std::wstring& name) {
        const std::vector<std::wstring> names = ListItemTexts(program, list_);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    // Selects the row of `name` once the list shows it.
    void SelectRow(const Process& program, const std::wstring& name) {
        int row = -1;
        ASSERT_TRUE(WaitUntil([&] { return (row = Row(program, name)) != -1; })) << Narrow(name) << " is not listed";
        ASSERT_TRUE(SelectListItem(program, list_, row));
    }
    bool AwaitListed(const Process& program, const std::wstring& name) {
        return WaitUntil([&] { return Row(program, name) != -1; });
    }

    // The tree takes the focus with a click on its drive item.
    void FocusTree() {
        ASSERT_TRUE(ClickAt(tree_, 30, 8));
        ASSERT_TRUE(AwaitFocus(tree_)) << "a click did not give the tree the focus";
    }

    // A fresh drive, the window open on it, and the list holding the focus
    // as Tab from the tree gives it.
    void OpenWithTheListFocused(Process* program) {
        ASSERT_NO_FATAL_FAILURE(PrepareDrive());
        ASSERT_NO_FATAL_FAILURE(Open(program));
        ASSERT_NO_FATAL_FAILURE(FocusTree());
        ASSERT_NO_FATAL_FAILURE(Press({VK_TAB}));
        ASSERT_TRUE(AwaitFocus(list_));
    }

    HWND PopupMenu(const Process& program) {
        HWND menu = nullptr;
        WaitUntil([&] { return (menu = FindTopWindow(program, L"", kPopupMenuClass)) != nullptr; }, 5000);
        return menu;
    }

    HWND main_ = nullptr;
    HWND tree_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(KeyboardTest, FocusMovesBetweenThePanesAndTheTreeAnswersF5AndDelete) {
    ASSERT_NO_FATAL_FAILURE(PrepareDrive());
    Process program;
    ASSERT_NO_FATAL_FAILURE(Open(&program));
    ASSERT_NO_FATAL_FAILURE(FocusTree());

    struct Move {
        const char* name;
        std::initializer_list<WORD> keys;
        HWND* to;
    };
    const Move moves[] = {{"Tab", {VK_TAB}, &list_},
                          {"Tab", {VK_TAB}, &tree_},
                          {"F6", {VK_F6}, &list_},
                          {"Shift+Tab", {VK_SHIFT, VK_TAB}, &tree_}};
    for (const Move& move : moves) {
        ASSERT_NO_FATAL_FAILURE(Press(move.keys));
        EXPECT_TRUE(AwaitFocus(*move.to)) << move.name << " did not move the focus to the other pane";
    }

    // F5 with the focus in the tree re-reads the list, which puts back a
    // column narrowed meanwhile.
    ASSERT_TRUE(AwaitFocus(tree_));
    constexpr int kNarrow = 7;
    auto width = [&] {
        DWORD_PTR got = 0;
        SendMessageTimeoutW(list_, LVM_GETCOLUMNWIDTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &got);
        return static_cast<int>(got);
    };
    ASSERT_TRUE(WaitUntil([&] {
        DWORD_PTR done = 0;
        SendMessageTimeoutW(list_, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(kNarrow, 0), SMTO_ABORTIFHUNG, 5000, &done);
        Sleep(2000);
        return width() == kNarrow;
    })) << "cannot narrow the name column";
    ASSERT_NO_FATAL_FAILURE(Press({VK_F5}));
    EXPECT_TRUE(WaitUntil([&] { return width() > kNarrow; })) << "F5 in the tree did not refresh the list";

    // Down twice from the drive: Documents, then Photos. Delete asks first.
    ASSERT_NO_FATAL_FAILURE(Press({VK_DOWN}));
    ASSERT_NO_FATAL_FAILURE(Press({VK_DOWN}));
    ASSERT_NO_FATAL_FAILURE(Press({VK_DELETE}));
    HWND question = WaitForDialog(program, kDeleteCaption);
    ASSERT_TRUE(question) << "Delete in the tree asked nothing; " << DescribeWindows(program);
    EXPECT_NE(MessageBoxText(question).find(L"Photos"), std::wstring::npos) << Narrow(MessageBoxText(question));
    ASSERT_TRUE(Click(question, IDYES));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(OnDrive(kDriveR, L"Photos")); })) << "the folder is still there";
    EXPECT_TRUE(Exists(OnDrive(kDriveR, L"Documents")));

    EXPECT_EQ(0u, ExitByMenu(program, main_));
}

TEST_F(KeyboardTest, EnterOpensBackspaceAndAltUpGoBackF2AndCtrlShiftNName) {
    Process program;
    ASSERT_NO_FATAL_FAILURE(OpenWithTheListFocused(&program));

    for (std::initializer_list<WORD> back : {std::initializer_list<WORD>{VK_BACK}, {VK_MENU, VK_UP}}) {
        ASSERT_NO_FATAL_FAILURE(SelectRow(program, L"Documents"));
        ASSERT_NO_FATAL_FAILURE(Press({VK_RETURN}));
        EXPECT_TRUE(AwaitListed(program, L"report.txt")) << "Enter did not open the folder";
        ASSERT_NO_FATAL_FAILURE(Press(back));
        EXPECT_TRUE(AwaitListed(program, L"notes.txt")) << "no way back to the parent folder";
    }

    ASSERT_NO_FATAL_FAILURE(SelectRow(program, L"notes.txt"));
    ASSERT_NO_FATAL_FAILURE(Press({VK_F2}));
    ASSERT_TRUE(AwaitEditor()) << "F2 started no editor that takes the typing";
    ASSERT_NO_FATAL_FAILURE(Type(L"memo.txt"));
    ASSERT_NO_FATAL_FAILURE(Press({VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return Exists(OnDrive(kDriveR, L"memo.txt")); })) << "F2 renamed nothing";
    EXPECT_FALSE(Exists(OnDrive(kDriveR, L"notes.txt")));

    ASSERT_TRUE(AwaitFocus(list_));
    ASSERT_NO_FATAL_FAILURE(Press({VK_CONTROL, VK_SHIFT, 'N'}));
    ASSERT_TRUE(AwaitEditor()) << "the new folder's name is not being edited";
    ASSERT_TRUE(Exists(OnDrive(kDriveR, L"New Folder")));
    ASSERT_NO_FATAL_FAILURE(Type(L"Fresh"));
    ASSERT_NO_FATAL_FAILURE(Press({VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return Exists(OnDrive(kDriveR, L"Fresh")); })) << "the new folder kept its name";

    EXPECT_EQ(0u, ExitByMenu(program, main_));
}

TEST_F(KeyboardTest, ClipboardKeysMoveAndCopyAndBothPanesHaveTheirMenus) {
    Process program;
    ASSERT_NO_FATAL_FAILURE(OpenWithTheListFocused(&program));

    struct Transfer {
        const wchar_t* name;
        WORD key;
        bool staysAtTheRoot;
    };
    for (const Transfer& transfer : {Transfer{L"budget.csv", 'C', true}, Transfer{L"notes.txt", 'X', false}}) {
        SCOPED_TRACE(Narrow(transfer.name));
        ASSERT_NO_FATAL_FAILURE(SelectRow(program, transfer.name));
        ASSERT_NO_FATAL_FAILURE(Press({VK_CONTROL, transfer.key}));
        ASSERT_NO_FATAL_FAILURE(SelectRow(program, L"Documents"));
        ASSERT_NO_FATAL_FAILURE(Press({VK_RETURN}));
        ASSERT_TRUE(AwaitListed(program, L"report.txt"));
        ASSERT_NO_FATAL_FAILURE(Press({VK_CONTROL, 'V'}));
        EXPECT_TRUE(WaitUntil([&] { return Exists(OnDrive(kDriveR, std::wstring(L"Documents\\") + transfer.name)); }))
            << "Ctrl+V pasted nothing; " << DescribeWindows(program);
        EXPECT_EQ(Exists(OnDrive(kDriveR, transfer.name)), transfer.staysAtTheRoot);
        // The list is re-read once more when the change watcher reports the paste.
        Sleep(1500);
        ASSERT_NO_FATAL_FAILURE(Press({VK_BACK}));
        ASSERT_TRUE(AwaitListed(program, L"Documents"));
    }

    // Shift+F10 and the menu key open the focused pane's menu; Escape closes it.
    for (std::initializer_list<WORD> keys : {std::initializer_list<WORD>{VK_SHIFT, VK_F10}, {VK_APPS}}) {
        ASSERT_NO_FATAL_FAILURE(Press(keys));
        HWND menu = PopupMenu(program);
        EXPECT_TRUE(menu) << "no context menu; " << DescribeWindows(program);
        ASSERT_NO_FATAL_FAILURE(Press({VK_ESCAPE}));
        if (menu) EXPECT_TRUE(WaitForGone(menu, 5000));
    }

    // A right click on Documents in the tree: its menu's New Folder (the fifth
    // item) makes the folder in Documents, not in the folder the list showed.
    ASSERT_NO_FATAL_FAILURE(FocusTree());
    ASSERT_NO_FATAL_FAILURE(Press({VK_DOWN}));
    ASSERT_TRUE(AwaitListed(program, L"report.txt")) << "Documents is not the tree's selected folder";
    ASSERT_NO_FATAL_FAILURE(Press({VK_BACK}));
    ASSERT_TRUE(AwaitListed(program, L"Documents")) << "Backspace in the tree did not go up";
    ASSERT_NO_FATAL_FAILURE(Press({VK_DOWN}));
    ASSERT_TRUE(AwaitListed(program, L"report.txt"));
    ASSERT_NO_FATAL_FAILURE(Press({VK_SHIFT, VK_F10}));
    ASSERT_TRUE(PopupMenu(program)) << "the tree has no context menu";
    for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(Press({VK_DOWN}));
    ASSERT_NO_FATAL_FAILURE(Press({VK_RETURN}));
    EXPECT_TRUE(WaitUntil([&] { return Exists(OnDrive(kDriveR, L"Documents\\New Folder")); }))
        << "the tree's New Folder made nothing in its folder";
    EXPECT_FALSE(Exists(OnDrive(kDriveR, L"New Folder")));
    ASSERT_TRUE(AwaitEditor());
    ASSERT_NO_FATAL_FAILURE(Press({VK_ESCAPE}));

    EXPECT_EQ(0u, ExitByMenu(program, main_));
}

}  // namespace
}  // namespace ui
