/*
 * Runs the program under test from prepared drives and drives it through its dialogs for the UI
 * scenarios. SetUp checks that the three drives have the expected types and that the program is
 * built, then empties them; TearDown empties them again. A scenario usually calls Install to put
 * the program on a drive, Launch to start it there, and Await to find a window by its exact title
 * before filling it in. CreateVault chains these steps through the setup dialog and leaves a vault
 * file on the drive, and LogIn goes from a running process's login dialog to the main window. The
 * window titles are shared constants, so scenarios all match the same exact text.
 */
#include "tests/ui/UiTest.h"

#include "res/resource.h"

namespace ui {

// Posts File > Exit up to three times and waits up to 5000 ms after each post. It stops early once
// the returned code differs from STILL_ACTIVE or a post fails. If the first post fails,
// STILL_ACTIVE is returned unchanged.
DWORD ExitByMenu(const Process& program, HWND main) {
    DWORD code = STILL_ACTIVE;
    for (int attempt = 0; attempt < 3 && code == STILL_ACTIVE; ++attempt) {
        if (!PostCommand(main, IDM_FILE_EXIT)) break;
        code = program.WaitForExit(5000);
    }
    return code;
}

const wchar_t kSetupTitle[] = L"Vaultkeep (Personal Edition) Setup";
const wchar_t kLoginTitle[] = L"Vaultkeep (Personal Edition) Login";
const wchar_t kInitDriveTitle[] = L"Vaultkeep (Personal Edition) v1.5m - Initialize Drive";
const wchar_t kMainClass[] = L"Vaultkeep (Personal Edition)";

// The drive letter sits between quotes at the end of the title, so a main window started from
// another drive does not match. For example, letter R gives a title ending in Drive 'R'.
std::wstring MainTitle(wchar_t letter) {
    return std::wstring(L"Vaultkeep (Personal Edition) v1.5m - Drive '") + letter + L"'";
}

// A failed ASSERT aborts SetUp, and gtest then skips the test body. The drive-type checks run
// before CleanDrive, so no letter is emptied unless all three drives have the expected types.
void UiTest::SetUp() {
    ASSERT_EQ(static_cast<UINT>(DRIVE_REMOVABLE), DriveType(kDriveR))
        << "drive R: is missing; run tools/ui-drives.sh before the tests";
    ASSERT_EQ(static_cast<UINT>(DRIVE_REMOVABLE), DriveType(kDriveQ))
        << "drive Q: is missing; run tools/ui-drives.sh before the tests";
    ASSERT_EQ(static_cast<UINT>(DRIVE_FIXED), DriveType(kDriveF))
        << "drive F: is missing; run tools/ui-drives.sh before the tests";
    ASSERT_TRUE(Exists(ProgramPath())) << Narrow(ProgramPath()) << " is not built";
    for (wchar_t letter : {kDriveR, kDriveQ, kDriveF})
        ASSERT_TRUE(CleanDrive(letter)) << "cannot empty drive " << static_cast<char>(letter);
}

void UiTest::TearDown() {
    // Processes are ended by their owners; the files go so that a failed
    // scenario leaves nothing a later one could mistake for its own.
    for (wchar_t letter : {kDriveR, kDriveQ, kDriveF}) CleanDrive(letter);
}

// ASSERT_TRUE here only returns from Install. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so
// that the scenario stops too.
void UiTest::Install(wchar_t letter, const std::wstring& name) {
    ASSERT_TRUE(CopyTo(ProgramPath(), OnDrive(letter, name)))
        << "cannot copy the program to " << Narrow(OnDrive(letter, name));
}

// EXPECT is used rather than ASSERT because the function returns a value. The caller receives the
// unstarted Process either way.
Process UiTest::Launch(wchar_t letter, const std::wstring& name) {
    Process process = Process::Start(OnDrive(letter, name), Root(letter));
    EXPECT_TRUE(process.started()) << "cannot start " << Narrow(OnDrive(letter, name)) << ", error " << GetLastError();
    return process;
}

// On timeout, records a non-fatal failure that includes the process's current windows. The null
// return lets callers stop with ASSERT_TRUE.
HWND UiTest::Await(const Process& process, const std::wstring& title, const wchar_t* className) {
    HWND window = WaitForTopWindow(process, title, className);
    if (!window) ADD_FAILURE() << "no window \"" << Narrow(title) << "\" appeared; " << DescribeWindows(process);
    return window;
}

// The checkbox is set before the texts are typed. The password and its confirmation get the same
// value, and the answer field gets a fixed word, so the confirm button must be enabled. The click
// is posted, so returning here does not mean setup finished; CreateVault waits for the login
// dialog to know that.
void UiTest::CompleteSetup(HWND setup, const std::wstring& password, bool scrambleNames) {
    if (scrambleNames) SendMessageW(GetDlgItem(setup, IDC_SETUP_SCRAMBLE), BM_SETCHECK, BST_CHECKED, 0);
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_PASSWORD, password));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, password));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"Rumpelstiltskin"));
    ASSERT_TRUE(ControlEnabled(setup, IDOK)) << "valid entries leave the confirm button disabled";
    ASSERT_TRUE(Click(setup, IDOK));
}

// Installs the program only when the executable is not already on the drive. Cancelling at the
// login must end the program with exit code 1, and the data file must then exist.
void UiTest::CreateVault(wchar_t letter, const std::wstring& password, bool scrambleNames) {
    if (!Exists(OnDrive(letter, L"Vaultkeep.exe"))) {
        ASSERT_NO_FATAL_FAILURE(Install(letter));
    }
    Process program = Launch(letter);
    HWND setup = Await(program, kSetupTitle);
    ASSERT_TRUE(setup);
    ASSERT_NO_FATAL_FAILURE(CompleteSetup(setup, password, scrambleNames));
    HWND login = Await(program, kLoginTitle);
    ASSERT_TRUE(login);
    ASSERT_TRUE(Click(login, IDCANCEL));
    ASSERT_EQ(1u, program.WaitForExit());
    ASSERT_TRUE(Exists(OnDrive(letter, L"Vaultkeep.dat")));
}

// The folders and files are written straight to the drive after the setup run has exited.
// Documents is created before Documents\Letters and Documents\report.txt because both need it to
// exist.
void UiTest::CreateVaultWithFolders(wchar_t letter, const std::wstring& password) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(letter, password));
    ASSERT_TRUE(CreateDirectoryW(OnDrive(letter, L"Documents").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(OnDrive(letter, L"Photos").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(OnDrive(letter, L"Documents\\Letters").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(OnDrive(letter, L"notes.txt"), "first notes"));
    ASSERT_TRUE(WriteBytes(OnDrive(letter, L"budget.csv"), "1,2,3"));
    ASSERT_TRUE(WriteBytes(OnDrive(letter, L"Documents\\report.txt"), "report"));
}

// Returns null if the login dialog never shows. Text and click failures are only EXPECTs, so the
// final Await's null result is what tells the caller the main window never appeared.
HWND UiTest::LogIn(const Process& process, wchar_t letter, const std::wstring& password) {
    HWND login = Await(process, kLoginTitle);
    if (!login) return nullptr;
    EXPECT_TRUE(SetControlText(login, IDC_LOGIN_PASSWORD, password));
    EXPECT_TRUE(Click(login, IDOK));
    return Await(process, MainTitle(letter), kMainClass);
}

}  // namespace ui
