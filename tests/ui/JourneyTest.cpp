// The main journey of a new user, through the real window only: encrypt a
// file from the toolbar, decrypt it back, make a folder, rename a container
// and delete it with its confirmation, open one in its application and end
// the program while the application still shows it.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

const wchar_t kPassword[] = L"journey12";
constexpr int kListId = 32771;
constexpr int kNameColumn = 0;
constexpr int kEncryptedColumn = 1;
// Centres of the toolbar's buttons: 50 wide, 65 apart from x = 5.
constexpr int kButtonY = 23;
int ButtonX(int index) { return 5 + 65 * index + 25; }
enum ToolbarButton { kCreateFolder = 0, kEncrypt = 1, kDecrypt = 2, kOpen = 4, kDelete = 5 };
constexpr DWORD kJobWaitMs = 30000;

// The names in the drive's root folder.
std::vector<std::wstring> RootNames(wchar_t letter) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(OnDrive(letter, L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// A name the program gives a container under scrambled names: 24 hex digits and ".vxx".
bool IsScrambledName(const std::wstring& name) {
    if (name.size() != 28 || name.compare(24, 4, L".vxx") != 0) return false;
    return std::all_of(name.begin(), name.begin() + 24, [](wchar_t c) { return iswxdigit(c) != 0; });
}

std::vector<std::wstring> ScrambledNames(wchar_t letter) {
    std::vector<std::wstring> names = RootNames(letter);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::wstring& n) { return !IsScrambledName(n); }),
                names.end());
    return names;
}

struct TitleSearch {
    std::wstring prefix;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TitleSearch*>(param);
    if (IsWindowVisible(window) && Text(window).compare(0, search->prefix.size(), search->prefix) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of any process whose title begins with `prefix`.
HWND FindWindowTitled(const std::wstring& prefix) {
    TitleSearch search{prefix, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Describe(const std::vector<std::wstring>& texts) {
    std::string out = "{";
    for (const std::wstring& text : texts) out += " \"" + Narrow(text) + "\"";
    return out + " }";
}

class JourneyTest : public UiTest {
protected:
    // The row of `name` once the list shows it with this Encrypted text; -1 when it never does.
    int AwaitRow(const Process& program, const std::wstring& name, const std::wstring& encrypted) {
        int row = -1;
        WaitUntil(
            [&] {
                const std::vector<std::wstring> names = ListItemTexts(program, list_, kNameColumn);
                const std::vector<std::wstring> marks = ListItemTexts(program, list_, kEncryptedColumn);
                for (size_t i = 0; i < names.size() && i < marks.size(); ++i) {
                    if (names[i] == name && marks[i] == encrypted) {
                        row = static_cast<int>(i);
                        return true;
                    }
                }
                return false;
            },
            kJobWaitMs);
        return row;
    }

    bool Listed(const Process& program, const std::wstring& name) {
        const std::vector<std::wstring> names = ListItemTexts(program, list_, kNameColumn);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Selects the row and presses a toolbar button, as a person does once
    // the program says it is ready again: a command still finishing (its list
    // may already show the result) takes no other.
    void Press(const Process& program, int row, ToolbarButton button) {
        ASSERT_TRUE(WaitUntil([&] { return Text(status_).rfind(L"Ready", 0) == 0; }, kJobWaitMs))
            << "the status bar says " << Narrow(Text(status_));
        ASSERT_TRUE(SelectListItem(program, list_, row));
        ASSERT_TRUE(ClickAt(toolbar_, ButtonX(button), kButtonY));
    }

    HWND list_ = nullptr;
    HWND toolbar_ = nullptr;
    HWND status_ = nullptr;
};

TEST_F(JourneyTest, EncryptDecryptCreateFolderRenameAndDeleteFromTheWindow) {
    std::string original(5000, '\0');
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, kPassword, true));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"letter.txt"), original));

    Process program = Launch(kDriveR);
    HWND main = LogIn(program, kDriveR, kPassword);
    ASSERT_TRUE(main);
    list_ = FindDescendant(main, WC_LISTVIEWW, kListId);
    toolbar_ = FindDescendant(main, L"USBTOOLBAR");
    status_ = FindDescendant(main, STATUSCLASSNAMEW);
    ASSERT_TRUE(list_ && toolbar_ && status_);

    // Encrypt: a scrambled container takes the plain file's place, listed under the plain name.
    int row = AwaitRow(program, L"letter.txt", L"");
    ASSERT_NE(row, -1) << DescribeWindows(program);
    ASSERT_NO_FATAL_FAILURE(Press(program, row, kEncrypt));
    row = AwaitRow(program, L"letter.txt", L"Yes");
    ASSERT_NE(row, -1) << "no encrypted row; " << DescribeWindows(program);
    std::vector<std::wstring> containers = ScrambledNames(kDriveR);
    ASSERT_EQ(containers.size(), 1u) << "one scrambled container on the drive";
    EXPECT_FALSE(Exists(OnDrive(kDriveR, L"letter.txt"))) << "the plain file stays beside its container";
    EXPECT_NE(ReadBytes(OnDrive(kDriveR, containers[0])), original);

    // Decrypt back: the same bytes, and the container is gone.
    ASSERT_NO_FATAL_FAILURE(Press(program, row, kDecrypt));
    row = AwaitRow(program, L"letter.txt", L"");
    ASSERT_NE(row, -1) << DescribeWindows(program);
    EXPECT_TRUE(WaitUntil([&] { return ScrambledNames(kDriveR).empty(); }));
    EXPECT_EQ(ReadBytes(OnDrive(kDriveR, L"letter.txt")), original) << "decryption gives back other bytes";

    // Create folder.
    ASSERT_TRUE(ClickAt(toolbar_, ButtonX(kCreateFolder), kButtonY));
    EXPECT_TRUE(WaitUntil([&] { return Listed(program, L"New Folder"); })) << DescribeWindows(program);
    EXPECT_TRUE(Exists(OnDrive(kDriveR, L"New Folder")));

    // Rename a container: the list shows the typed name, the disk a new scrambled name.
    row = AwaitRow(program, L"letter.txt", L"");  // the new folder moved it down
    ASSERT_NE(row, -1);
    ASSERT_NO_FATAL_FAILURE(Press(program, row, kEncrypt));
    row = AwaitRow(program, L"letter.txt", L"Yes");
    ASSERT_NE(row, -1) << DescribeWindows(program);
    containers = ScrambledNames(kDriveR);
    ASSERT_EQ(containers.size(), 1u);
    // The editor needs the keyboard focus in the list, which a click gives it.
    RECT client{};
    GetClientRect(list_, &client);
    ASSERT_TRUE(ClickAt(list_, 10, client.bottom - 5));
    Sleep(500);
    ASSERT_TRUE(SelectListItem(program, list_, row));
    ASSERT_TRUE(EditListLabel(list_, row, L"renamed.txt"));
    row = AwaitRow(program, L"renamed.txt", L"Yes");
    ASSERT_NE(row, -1) << "the renamed container is not listed; " << DescribeWindows(program) << "; list "
                       << Describe(ListItemTexts(program, list_, kNameColumn)) << "; drive "
                       << Describe(RootNames(kDriveR));
    const std::vector<std::wstring> renamed = ScrambledNames(kDriveR);
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_NE(renamed[0], containers[0]) << "a new name gives a new scrambled disk name";

    // Delete with its confirmation, which names the stored name.
    ASSERT_NO_FATAL_FAILURE(Press(program, row, kDelete));
    HWND confirm = WaitForDialog(program, L"Delete Confirmation");
    ASSERT_TRUE(confirm) << DescribeWindows(program);
    EXPECT_EQ(MessageBoxText(confirm), L"Are you sure you would like to delete 'renamed.txt'?");
    ASSERT_TRUE(Click(confirm, IDYES));
    EXPECT_TRUE(WaitUntil([&] { return ScrambledNames(kDriveR).empty(); })) << "the container is still there";
    EXPECT_TRUE(WaitUntil([&] { return !Listed(program, L"renamed.txt"); }));

    // Open a container in its application, and end the program while the
    // application still shows it: nothing may keep the drive from being ejected.
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"notes.txt"), "notes for later"));
    row = AwaitRow(program, L"notes.txt", L"");
    ASSERT_NE(row, -1) << DescribeWindows(program);
    ASSERT_NO_FATAL_FAILURE(Press(program, row, kEncrypt));
    row = AwaitRow(program, L"notes.txt", L"Yes");
    ASSERT_NE(row, -1) << DescribeWindows(program);
    ASSERT_NO_FATAL_FAILURE(Press(program, row, kOpen));
    HWND application = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (application = FindWindowTitled(L"notes.txt")) != nullptr; }, 30000))
        << "no application shows notes.txt; " << DescribeWindows(program);

    DWORD code = STILL_ACTIVE;
    for (int attempt = 0; attempt < 3 && code == STILL_ACTIVE; ++attempt) {
        ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
        code = program.WaitForExit(5000);
    }
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(IsWindow(application)) << "the application should still be open";
    EXPECT_EQ(Describe(HeldOnDrive(kDriveR)), "{ }") << "still open on the drive after the program ended";
    PostMessageW(application, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForGone(application));
}

}  // namespace
}  // namespace ui
