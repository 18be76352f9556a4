// The window's side of the command-line interop scenario run by
// interop.sh: it sets up the drive through Vaultkeep.exe's own dialogs, and
// at the end reads the window's file list over what the command lines wrote
// and opens a container the native command line wrote in its application.
// Each test is one step; the script runs them in order with other programs
// working on the drive in between, so no step cleans up after itself but
// the last.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

const wchar_t kPassword[] = L"secret12";
constexpr int kListId = 32771;
// The toolbar's buttons lie 65 pixels apart from x = 5: New Folder,
// Encrypt, Decrypt, Decrypt To, Open, ...
constexpr int kEncryptX = 5 + 65 * 1 + 25;
constexpr int kDecryptX = 5 + 65 * 2 + 25;
constexpr int kOpenX = 5 + 65 * 4 + 25;
constexpr int kButtonY = 23;

struct TitleSearch {
    std::wstring prefix;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TitleSearch*>(param);
    if (!IsWindowVisible(window)) return TRUE;
    const std::wstring title = Text(window);
    if (title.compare(0, search->prefix.size(), search->prefix) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// A visible top-level window of any process whose title begins with `prefix`.
HWND FindWindowTitled(const std::wstring& prefix) {
    TitleSearch search{prefix, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class CommandLineInterop : public UiTest {
protected:
    // The steps after the first find the drive as the previous step left it.
    void SetUp() override {
        ASSERT_EQ(static_cast<UINT>(DRIVE_REMOVABLE), DriveType(kDriveR))
            << "drive R: is missing; run tools/ui-drives.sh before the tests";
    }
    void TearDown() override {}
};

TEST_F(CommandLineInterop, SetUpTheDriveThroughTheWindow) {
    UiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, kPassword));
}

TEST_F(CommandLineInterop, WindowListsWhatTheCommandLinesWrote) {
    Process program = Launch(kDriveR);
    HWND main = LogIn(program, kDriveR, kPassword);
    ASSERT_TRUE(main) << DescribeWindows(program);
    HWND list = FindDescendant(main, WC_LISTVIEWW, kListId);
    ASSERT_TRUE(list) << "no file list in the main window";

    // Name and Encrypted column of every row the list must show.
    const std::vector<std::pair<std::wstring, std::wstring>> wanted = {
        {L"Docs", L""},
        {L"photo.jpg", L"Yes"},       // encrypted by vaultkeep.exe, listed by vaultkeep
        {L"from-linux.txt", L"Yes"},  // encrypted by the native vaultkeep
        {L"notes.txt", L""},          // decrypted in place by the native vaultkeep
    };
    std::vector<std::wstring> names, encrypted;
    const bool listed = WaitUntil([&] {
        names = ListItemTexts(program, list, 0);
        encrypted = ListItemTexts(program, list, 1);
        return names.size() == wanted.size() && encrypted.size() == wanted.size();
    });
    std::string shown;
    for (size_t i = 0; i < names.size(); ++i)
        shown += " \"" + Narrow(names[i]) + "\"=\"" + (i < encrypted.size() ? Narrow(encrypted[i]) : "?") + "\"";
    ASSERT_TRUE(listed) << "the list shows" << shown;
    for (const auto& row : wanted) {
        const auto at = std::find(names.begin(), names.end(), row.first);
        ASSERT_NE(names.end(), at) << Narrow(row.first) << " is not listed; the list shows" << shown;
        EXPECT_EQ(row.second, encrypted[at - names.begin()]) << Narrow(row.first) << "; the list shows" << shown;
    }

    // Open the container the native command line wrote: its application
    // shows the plain text, and once it is closed the copy is gone.
    const int row = static_cast<int>(std::find(names.begin(), names.end(), L"from-linux.txt") - names.begin());
    ASSERT_TRUE(SelectListItem(program, list, row));
    ASSERT_TRUE(ClickAt(FindDescendant(main, L"USBTOOLBAR"), kOpenX, kButtonY));
    HWND editor = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (editor = FindWindowTitled(L"from-linux.txt")) != nullptr; }, 30000))
        << "no application shows from-linux.txt; " << DescribeWindows(program);
    HWND text = FindDescendant(editor, L"Edit");
    ASSERT_TRUE(text) << "the application has no text";
    EXPECT_TRUE(WaitUntil([&] { return Text(text).find(L"written by the native command line") == 0; }))
        << "the application shows " << Narrow(Text(text));
    PostMessageW(editor, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForGone(editor));

    DWORD code = STILL_ACTIVE;
    for (int attempt = 0; attempt < 3 && code == STILL_ACTIVE; ++attempt) {
        ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
        code = program.WaitForExit(5000);
    }
    EXPECT_EQ(0u, code);
    UiTest::TearDown();
}

// The native command line has encrypted a name beyond ASCII, and a plain
// file of that name was written again beside its container. Encrypt in the
// window must reach the same scrambled name and ask "Conflict" (the native
// build once upper-cased "Été" as "ÉTé" and wrote a second container); on No
// the plain file stays, which the script checks.
TEST_F(CommandLineInterop, WindowAsksBeforeReplacingTheNativeContainer) {
    const std::wstring name = L"\u00c9t\u00e9 \u03c9.txt";
    Process program = Launch(kDriveR);
    HWND main = LogIn(program, kDriveR, kPassword);
    ASSERT_TRUE(main) << DescribeWindows(program);
    HWND list = FindDescendant(main, WC_LISTVIEWW, kListId);
    ASSERT_TRUE(list) << "no file list in the main window";
    // The container and the plain file are listed under the one name.
    int plainRow = -1, containers = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::wstring> names = ListItemTexts(program, list, 0);
        const std::vector<std::wstring> encrypted = ListItemTexts(program, list, 1);
        plainRow = -1;
        containers = 0;
        for (size_t i = 0; i < names.size() && i < encrypted.size(); ++i) {
            if (names[i] != name) continue;
            if (encrypted[i] == L"Yes")
                ++containers;
            else
                plainRow = static_cast<int>(i);
        }
        return containers == 1 && plainRow >= 0;
    })) << containers << " containers and " << (plainRow >= 0 ? "a" : "no") << " plain file listed";

    ASSERT_TRUE(SelectListItem(program, list, plainRow));
    ASSERT_TRUE(ClickAt(FindDescendant(main, L"USBTOOLBAR"), kEncryptX, kButtonY));
    HWND conflict = Await(program, L"Conflict");
    ASSERT_TRUE(conflict) << "the window did not meet the native container";
    ASSERT_TRUE(Click(conflict, IDNO));
    EXPECT_TRUE(WaitForGone(conflict));
    EXPECT_EQ(0u, ExitByMenu(program, main));
}

// The vault on Q: was made by the native `vaultkeep init`; the window logs
// in with its password, lists the container the native program wrote and
// decrypts it in place.
TEST_F(CommandLineInterop, WindowOpensAVaultMadeByInit) {
    Install(kDriveQ);
    Process program = Launch(kDriveQ);
    HWND main = LogIn(program, kDriveQ, L"made-on-linux");
    ASSERT_TRUE(main) << DescribeWindows(program);
    HWND list = FindDescendant(main, WC_LISTVIEWW, kListId);
    ASSERT_TRUE(list) << "no file list in the main window";
    std::vector<std::wstring> names, encrypted;
    ASSERT_TRUE(WaitUntil([&] {
        names = ListItemTexts(program, list, 0);
        encrypted = ListItemTexts(program, list, 1);
        return names.size() == 1 && encrypted.size() == 1;
    })) << "the list shows "
        << names.size() << " rows";
    EXPECT_EQ(L"linux-note.txt", names[0]);
    EXPECT_EQ(L"Yes", encrypted[0]);

    ASSERT_TRUE(SelectListItem(program, list, 0));
    ASSERT_TRUE(ClickAt(FindDescendant(main, L"USBTOOLBAR"), kDecryptX, kButtonY));
    EXPECT_TRUE(WaitUntil(
        [&] {
            encrypted = ListItemTexts(program, list, 1);
            names = ListItemTexts(program, list, 0);
            return names.size() == 1 && names[0] == L"linux-note.txt" && encrypted.size() == 1 && encrypted[0].empty();
        },
        30000))
        << "the container was not decrypted in place; " << DescribeWindows(program);

    DWORD code = STILL_ACTIVE;
    for (int attempt = 0; attempt < 3 && code == STILL_ACTIVE; ++attempt) {
        ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
        code = program.WaitForExit(5000);
    }
    EXPECT_EQ(0u, code);
}

}  // namespace
}  // namespace ui
