// Start-up as the user meets it: first-run setup, login, the main window and
// the single running copy, each driven through the program's own windows.
#include "tests/ui/UiTest.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "res/resource.h"
#include "tests/ui/Controls.h"

namespace ui {
namespace {

// Texts setup shows under the answer while it has fewer than 8 characters, and under the
// confirmation while it differs from the password.
const wchar_t kTooShort[] = L"Must be 8 characters or longer.";
const wchar_t kNoMatch[] = L"Passwords do not match.";
// Text of the box a refused second start shows.
const wchar_t kAlreadyRunning[] = L"Vaultkeep is already running on this drive.";
constexpr int kListId = 32771;

// A refused second start says so in a message box of its own, then ends with 1.
void ExpectRefusedWithAWord(Process& second) {
    // The box is a dialog of the second process titled "Vaultkeep"; after OK, that process must
    // end with 1 within WaitForExit's default 15 seconds.
    HWND box = WaitForDialog(second, L"Vaultkeep");
    ASSERT_TRUE(box) << "a refused start ended without a word; " << DescribeWindows(second);
    EXPECT_EQ(kAlreadyRunning, MessageBoxText(box));
    ASSERT_TRUE(Click(box, IDOK));
    EXPECT_EQ(1u, second.WaitForExit());
}

// vaultkeep.exe, the console program built beside the window's program,
// run with `input` as its standard input; its exit code.
DWORD RunCommandLine(const std::wstring& arguments, const std::string& input) {
    std::wstring exe = ProgramPath();
    // Keeps the window program's folder, up to and including its last backslash, and appends
    // cli\vaultkeep.exe.
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"cli\\vaultkeep.exe";
    // Both pipe ends are created inheritable; the next call takes inheritance off the write end.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 0xFFFFFFFF;
    // The child then holds no copy of the write end, so closing ours gives it end of input.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    // Output and errors share this test process's own handles.
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = L"\"" + exe + L"\" " + arguments;
    PROCESS_INFORMATION info = {};
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, Root(kDriveR).c_str(), &startup, &info);
    // The parent's copy of the read end is closed whether or not the start succeeded.
    CloseHandle(readEnd);
    if (!started) {
        CloseHandle(writeEnd);
        // 0xFFFFFFFF is returned when no program could be started, unlike any exit code these
        // tests expect.
        return 0xFFFFFFFF;
    }
    DWORD written = 0;
    // The whole input is written and the write end closed, so the child reads the password line
    // and then end of input.
    WriteFile(writeEnd, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(writeEnd);
    DWORD code = STILL_ACTIVE;
    // A program still running after 60 seconds yields STILL_ACTIVE; its handles are closed but it
    // is not ended.
    if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

// The names in the drive's root that begin with `prefix`.
std::vector<std::wstring> NamesStartingWith(wchar_t letter, const std::wstring& prefix) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // Matches prefix* in the drive's root, and names come back without a path; an empty prefix
    // lists every name there.
    HANDLE search = FindFirstFileW(OnDrive(letter, prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

using SetupTest = UiTest;

TEST_F(SetupTest, ConfirmWaitsForValidEntriesThenWritesConfigurationAndLogsIn) {
    Install(kDriveR);
    Process program = Launch(kDriveR);
    // With the program on R: but no configuration yet, the start opens setup.
    HWND setup = Await(program, kSetupTitle);
    ASSERT_TRUE(setup);

    // The dialog's state before anything is typed.
    EXPECT_EQ(L"What is the name of your childhood best friend?", ControlText(setup, IDC_SETUP_QUESTION));
    EXPECT_FALSE(ControlVisible(setup, IDC_SETUP_SCRAMBLE));
    EXPECT_TRUE(ControlChecked(setup, IDC_SETUP_SCRAMBLE));
    EXPECT_EQ(L"Too simple.", ControlText(setup, IDC_SETUP_STRENGTH));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "nothing entered yet";
    EXPECT_EQ(kTooShort, ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));

    // An 8-character password rates Medium, and the still empty confirmation does not match it
    // yet.
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_PASSWORD, L"secret12"));
    EXPECT_EQ(L"Medium.", ControlText(setup, IDC_SETUP_STRENGTH));
    EXPECT_EQ(kNoMatch, ControlText(setup, IDC_SETUP_MATCH));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret12"));
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_MATCH));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "no answer yet";

    // Answers of 7 and 8 characters bracket the minimum length: the first keeps OK off, the second
    // turns it on.
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"1234567"));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "an answer of 7 characters";
    EXPECT_EQ(kTooShort, ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"12345678"));
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));
    EXPECT_TRUE(ControlEnabled(setup, IDOK));

    // A 4-character question turns OK off without any message, since the answer and match lines
    // stay empty; an 8-character question turns OK back on.
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_QUESTION, L"Pet?"));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "a question of 4 characters";
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_MATCH));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_QUESTION, L"My pet's"));
    EXPECT_TRUE(ControlEnabled(setup, IDOK));

    // Changing the confirmation after everything was valid brings back both the mismatch message
    // and a disabled OK.
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret13"));
    EXPECT_EQ(kNoMatch, ControlText(setup, IDC_SETUP_MATCH));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "a confirmation that differs";
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret12"));
    ASSERT_TRUE(ControlEnabled(setup, IDOK));

    ASSERT_TRUE(Click(setup, IDOK));
    HWND login = Await(program, kLoginTitle);
    ASSERT_TRUE(login);
    // The setup window may be destroyed or only hidden; either passes.
    EXPECT_FALSE(IsWindow(setup) && IsWindowVisible(setup));
    EXPECT_FALSE(ControlVisible(login, IDC_LOGIN_INCORRECT));

    const std::wstring config = OnDrive(kDriveR, L"Vaultkeep.dat");
    const LONGLONG size = FileSize(config);
    // Only a size range is checked for the configuration, not its content.
    EXPECT_GE(size, 2176);
    EXPECT_LE(size, 43135);
    const DWORD attributes = Attributes(config);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    const DWORD wanted = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // The mask requires all three attributes and allows any others to be set as well.
    EXPECT_EQ(wanted, attributes & wanted) << "attributes 0x" << std::hex << attributes;

    ASSERT_TRUE(Click(login, IDCANCEL));
    // Cancelling login ends the program with 1.
    EXPECT_EQ(1u, program.WaitForExit());
}

TEST_F(SetupTest, LeavingSetupEndsWithOneAndWritesNoConfiguration) {
    Install(kDriveR);
    Process program = Launch(kDriveR);
    HWND setup = Await(program, kSetupTitle);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_PASSWORD, L"secret12"));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret12"));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"12345678"));
    // Cancel comes after entries that would pass, so the absent file shows that leaving setup
    // writes nothing.
    ASSERT_TRUE(Click(setup, IDCANCEL));
    EXPECT_EQ(1u, program.WaitForExit());
    EXPECT_FALSE(Exists(OnDrive(kDriveR, L"Vaultkeep.dat")));
}

TEST_F(SetupTest, ConfigurationCopiedToAnotherVolumeLeadsToSetupThere) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    // The configuration written on R: is copied byte for byte to Q:, another volume.
    ASSERT_TRUE(CopyTo(OnDrive(kDriveR, L"Vaultkeep.exe"), OnDrive(kDriveQ, L"Vaultkeep.exe")));
    ASSERT_TRUE(CopyTo(OnDrive(kDriveR, L"Vaultkeep.dat"), OnDrive(kDriveQ, L"Vaultkeep.dat")));
    const std::string copied = ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.dat"));
    ASSERT_FALSE(copied.empty());

    Process onQ = Launch(kDriveQ);
    // Asked first, since the file may be the only key to containers.
    HWND warning = WaitForDialog(onQ, L"Vaultkeep");
    ASSERT_TRUE(warning) << DescribeWindows(onQ);
    ASSERT_TRUE(Click(warning, IDYES));
    HWND setup = Await(onQ, kSetupTitle);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(Click(setup, IDCANCEL));
    EXPECT_EQ(1u, onQ.WaitForExit());
    // The copied configuration must be untouched after the setup on Q: was left.
    EXPECT_EQ(copied, ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.dat")));
    EXPECT_TRUE(NamesStartingWith(kDriveQ, L"Vaultkeep.dat.kept-").empty())
        << "a copy kept for a setup that was left stays behind";

    // The same file still opens where it was written.
    Process onR = Launch(kDriveR);
    HWND login = Await(onR, kLoginTitle);
    ASSERT_TRUE(login);
    ASSERT_TRUE(Click(login, IDCANCEL));
    EXPECT_EQ(1u, onR.WaitForExit());
}

using LoginTest = UiTest;

TEST_F(LoginTest, WrongPasswordIsRefusedRightOneOpensMainWindowMenuExitEndsWithZero) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    Process program = Launch(kDriveR);
    HWND login = Await(program, kLoginTitle);
    ASSERT_TRUE(login);
    EXPECT_FALSE(ControlVisible(login, IDC_LOGIN_INCORRECT));

    // secret13 differs from the vault's secret12 in its last character only.
    ASSERT_TRUE(SetControlText(login, IDC_LOGIN_PASSWORD, L"secret13"));
    ASSERT_TRUE(Click(login, IDOK));
    // The incorrect-password text appears some time after the click, so it is polled for.
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(login, IDC_LOGIN_INCORRECT); }))
        << "a wrong password shows no message; " << DescribeWindows(program);
    EXPECT_EQ(L"Incorrect Password.", ControlText(login, IDC_LOGIN_INCORRECT));
    EXPECT_TRUE(IsWindowVisible(login));

    ASSERT_TRUE(SetControlText(login, IDC_LOGIN_PASSWORD, L"secret12"));
    // Changing the text, before any click, is enough to hide the message.
    EXPECT_FALSE(ControlVisible(login, IDC_LOGIN_INCORRECT)) << "typing again hides the message";
    ASSERT_TRUE(Click(login, IDOK));
    // The main window is found by its title for R: and its window class.
    HWND main = Await(program, MainTitle(kDriveR), kMainClass);
    ASSERT_TRUE(main);
    EXPECT_TRUE(WaitForGone(login));

    // IDM_FILE_EXIT is posted to the main window, and a normal exit ends with 0.
    ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
    EXPECT_EQ(0u, program.WaitForExit());
}

using SingleInstanceTest = UiTest;

TEST_F(SingleInstanceTest, SecondStartEndsWithOneAndRaisesTheFirstWindow) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    Process first = Launch(kDriveR);
    HWND main = LogIn(first, kDriveR, L"secret12");
    ASSERT_TRUE(main);
    // Posted rather than sent, so this call does not wait on the program; IsIconic is polled
    // afterwards.
    ASSERT_TRUE(PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; })) << "cannot minimize";

    Process second = Launch(kDriveR);
    // The second start is expected to restore the first copy's window before its own refusal box
    // is handled.
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(main) && IsWindowVisible(main); }))
        << "the first window stays minimized";
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWithAWord(second));
    // Only the second copy ends; the first keeps running.
    EXPECT_TRUE(first.Running());

    ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
    EXPECT_EQ(0u, first.WaitForExit());
}

}  // namespace
TEST_F(SingleInstanceTest, InitializingAnotherDriveKeepsTheSecondCopyOut) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    Process first = Launch(kDriveR);
    HWND main = LogIn(first, kDriveR, L"secret12");
    ASSERT_TRUE(main);
    ASSERT_TRUE(PostCommand(main, IDM_TOOLS_INIT_DRIVE));
    // After the drive dialog was opened and left, a second start on R: must still be refused.
    HWND dialog = Await(first, kInitDriveTitle);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Click(dialog, IDC_DRIVE_EXIT));
    ASSERT_TRUE(WaitForGone(dialog));

    Process second = Launch(kDriveR);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedWithAWord(second));
    if (second.Running()) second.Terminate();

    ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
    EXPECT_EQ(0u, first.WaitForExit());
}

using DriveOfTheWindowTest = UiTest;

TEST_F(DriveOfTheWindowTest, IsTheProgramsDriveWhateverFolderItWasStartedIn) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"only-on-r.txt"), "r"));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveQ, L"only-on-q.txt"), "q"));
    // Started directly rather than through Launch, with Q:'s root as working directory, so the
    // listed drive can only come from where the program lives.
    Process program = Process::Start(OnDrive(kDriveR, L"Vaultkeep.exe"), Root(kDriveQ));
    ASSERT_TRUE(program.started());
    HWND main = LogIn(program, kDriveR, L"secret12");
    ASSERT_TRUE(main) << "the window of R:'s vault must show drive R:";

    HWND list = FindDescendant(main, WC_LISTVIEWW, kListId);
    ASSERT_TRUE(list);
    std::vector<std::wstring> names;
    // Polls until the R:-only file is listed; names then holds that reading for the Q: check.
    const bool listed = WaitUntil([&] {
        names = ListItemTexts(program, list);
        return std::find(names.begin(), names.end(), L"only-on-r.txt") != names.end();
    });
    EXPECT_TRUE(listed) << "the list does not show drive R:";
    // The Q:-only file must be absent from that same reading.
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), L"only-on-q.txt"));

    ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
    EXPECT_EQ(0u, program.WaitForExit());
}

using ClonedDriveTest = UiTest;

TEST_F(ClonedDriveTest, SetupKeepsTheOldConfigurationWhichTheCommandLineStillOpens) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveR, L"letter.txt"), "written before the stick was cloned"));
    // The password goes in on standard input with its newline; exit code 0 is expected from the
    // encryption.
    ASSERT_EQ(0u, RunCommandLine(L"--drive R:\\ --password-stdin encrypt R:\\letter.txt", "secret12\n"));
    // After encryption, the letter no longer exists under its plain name.
    ASSERT_FALSE(Exists(OnDrive(kDriveR, L"letter.txt"))) << "vaultkeep.exe did not encrypt the letter";
    // The stick copied whole onto another one (Q:, another volume serial).
    const std::vector<std::wstring> files = NamesStartingWith(kDriveR, L"");
    for (const std::wstring& name : files) {
        // Names beginning with '.' are not copied.
        if (name[0] == L'.') continue;
        ASSERT_TRUE(CopyTo(OnDrive(kDriveR, name), OnDrive(kDriveQ, name))) << Narrow(name);
    }
    // R: is emptied, so only Q: holds the cloned files.
    ASSERT_TRUE(CleanDrive(kDriveR));
    const std::string original = ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.dat"));
    ASSERT_FALSE(original.empty());

    Process program = Launch(kDriveQ);
    HWND warning = WaitForDialog(program, L"Vaultkeep");
    ASSERT_TRUE(warning) << "setup ran over a vault without a word; " << DescribeWindows(program);
    const std::wstring text = MessageBoxText(warning);
    // The warning must name the kept copy's path on Q: and count one encrypted file, the letter.
    EXPECT_NE(std::wstring::npos, text.find(L"Q:\\Vaultkeep.dat.kept-")) << Narrow(text);
    EXPECT_NE(std::wstring::npos, text.find(L"This 1 encrypted file cannot be opened with a new password."))
        << Narrow(text);
    ASSERT_TRUE(Click(warning, IDYES));
    HWND setup = Await(program, kSetupTitle);
    ASSERT_TRUE(setup);
    // Setup on Q: finishes with a new password, another1.
    ASSERT_NO_FATAL_FAILURE(CompleteSetup(setup, L"another1"));
    HWND login = Await(program, kLoginTitle);
    ASSERT_TRUE(login);
    ASSERT_TRUE(Click(login, IDCANCEL));
    EXPECT_EQ(1u, program.WaitForExit());

    EXPECT_NE(original, ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.dat"))) << "setup wrote no new configuration";
    const std::vector<std::wstring> kept = NamesStartingWith(kDriveQ, L"Vaultkeep.dat.kept-");
    // Exactly one kept copy must exist, holding the configuration as it was before setup.
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(original, ReadBytes(OnDrive(kDriveQ, kept[0])));

    // The old stick's serial opens the kept file, and with it the letter.
    const DWORD decrypted = RunCommandLine(
        L"--drive Q:\\ --config Q:\\" + kept[0] + L" --volume-serial 1234-ABCD --password-stdin decrypt Q:\\letter.txt",
        "secret12\n");
    EXPECT_EQ(0u, decrypted);
    // Decryption must restore the letter's exact text under its plain name.
    EXPECT_EQ("written before the stick was cloned", ReadBytes(OnDrive(kDriveQ, L"letter.txt")));
}

}  // namespace ui
