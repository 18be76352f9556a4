// Not a test: the scenario tools/dpi-screenshots.sh plays to photograph the
// setup dialog and the main window at each DPI. It runs only when the script
// names a folder for it in VAULTKEEP_SHOTS_DIR; at each picture it writes the
// window's rectangle to "<name>.rect" there and waits for the script to
// answer with "<name>.done" once the screen is taken.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <fstream>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

const wchar_t kPassword[] = L"Correct horse 7";
constexpr int kListId = 32771;
constexpr DWORD kShotWaitMs = 60000;

std::wstring ShotsFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"VAULTKEEP_SHOTS_DIR", folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? folder : L"";
}

// Hands the window's place to the script and waits until it has the picture.
void Photograph(const std::wstring& folder, const std::wstring& name, HWND window) {
    Sleep(1500);  // lets the last paint and the summary's delay pass
    RECT area{};
    ASSERT_TRUE(GetWindowRect(window, &area));
    {
        std::ofstream rect(Narrow(folder + L"\\" + name + L".rect.tmp"));
        rect << area.left << ' ' << area.top << ' ' << area.right - area.left << ' ' << area.bottom - area.top << '\n';
    }
    ASSERT_TRUE(MoveFileW((folder + L"\\" + name + L".rect.tmp").c_str(), (folder + L"\\" + name + L".rect").c_str()));
    EXPECT_TRUE(WaitUntil([&] { return Exists(folder + L"\\" + name + L".done"); }, kShotWaitMs))
        << "no picture of " << Narrow(name) << " was taken";
}

class Screenshots : public UiTest {};

TEST_F(Screenshots, SetupDialogAndMainWindow) {
    const std::wstring folder = ShotsFolder();
    if (folder.empty()) GTEST_SKIP() << "run by tools/dpi-screenshots.sh";

    ASSERT_NO_FATAL_FAILURE(Install(kDriveR));
    Process program = Launch(kDriveR);
    HWND setup = Await(program, kSetupTitle);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_PASSWORD, kPassword));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, kPassword));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"Rumpelstiltskin"));
    ASSERT_NO_FATAL_FAILURE(Photograph(folder, L"setup", setup));
    ASSERT_TRUE(Click(setup, IDOK));

    // A drive as a person keeps it: folders, plain files and containers.
    for (const wchar_t* name : {L"Documents", L"Photos", L"Taxes"})
        ASSERT_TRUE(CreateDirectoryW(OnDrive(kDriveR, name).c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"budget 2026.xlsx"), std::string(19500, 'b')));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"holiday.jpg"), std::string(1250000, 'h')));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"todo.txt"), std::string(800, 't')));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"passport scan.pdf"), std::string(310000, 'p')));

    HWND main = LogIn(program, kDriveR, kPassword);
    ASSERT_TRUE(main);
    HWND list = FindDescendant(main, WC_LISTVIEWW, kListId);
    ASSERT_TRUE(list);
    std::vector<std::wstring> names;
    ASSERT_TRUE(WaitUntil([&] { return (names = ListItemTexts(program, list)).size() == 7; }));
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (names[i] == L"holiday.jpg") SelectListItem(program, list, i);
    ASSERT_NO_FATAL_FAILURE(Photograph(folder, L"main", main));
    PostCommand(main, IDM_FILE_EXIT);
    program.WaitForExit(10000);
}

}  // namespace
}  // namespace ui
