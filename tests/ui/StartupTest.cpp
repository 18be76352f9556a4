// Start-up as the user meets it: first-run setup, login, the main window and
// the single running copy, each driven through the program's own windows.
#include "tests/ui/UiTest.h"

#include "res/resource.h"

namespace ui {
namespace {

const wchar_t kTooShort[] = L"Must be 8 characters or longer.";
const wchar_t kNoMatch[] = L"Passwords do not match.";

using SetupTest = UiTest;

TEST_F(SetupTest, ConfirmWaitsForValidEntriesThenWritesConfigurationAndLogsIn) {
    Install(kDriveR);
    Process program = Launch(kDriveR);
    HWND setup = Await(program, kSetupTitle);
    ASSERT_TRUE(setup);

    EXPECT_EQ(L"What is the name of your childhood best friend?", ControlText(setup, IDC_SETUP_QUESTION));
    EXPECT_FALSE(ControlVisible(setup, IDC_SETUP_SCRAMBLE));
    EXPECT_TRUE(ControlChecked(setup, IDC_SETUP_SCRAMBLE));
    EXPECT_EQ(L"Too simple.", ControlText(setup, IDC_SETUP_STRENGTH));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "nothing entered yet";
    EXPECT_EQ(kTooShort, ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));

    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_PASSWORD, L"secret12"));
    EXPECT_EQ(L"Medium.", ControlText(setup, IDC_SETUP_STRENGTH));
    EXPECT_EQ(kNoMatch, ControlText(setup, IDC_SETUP_MATCH));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret12"));
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_MATCH));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "no answer yet";

    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"1234567"));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "an answer of 7 characters";
    EXPECT_EQ(kTooShort, ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_ANSWER, L"12345678"));
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));
    EXPECT_TRUE(ControlEnabled(setup, IDOK));

    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_QUESTION, L"Pet?"));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "a question of 4 characters";
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_ANSWER_MESSAGE));
    EXPECT_EQ(L"", ControlText(setup, IDC_SETUP_MATCH));
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_QUESTION, L"My pet's"));
    EXPECT_TRUE(ControlEnabled(setup, IDOK));

    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret13"));
    EXPECT_EQ(kNoMatch, ControlText(setup, IDC_SETUP_MATCH));
    EXPECT_FALSE(ControlEnabled(setup, IDOK)) << "a confirmation that differs";
    ASSERT_TRUE(SetControlText(setup, IDC_SETUP_CONFIRM, L"secret12"));
    ASSERT_TRUE(ControlEnabled(setup, IDOK));

    ASSERT_TRUE(Click(setup, IDOK));
    HWND login = Await(program, kLoginTitle);
    ASSERT_TRUE(login);
    EXPECT_FALSE(IsWindow(setup) && IsWindowVisible(setup));
    EXPECT_FALSE(ControlVisible(login, IDC_LOGIN_INCORRECT));

    const std::wstring config = OnDrive(kDriveR, L"Vaultkeep.dat");
    const LONGLONG size = FileSize(config);
    EXPECT_GE(size, 2176);
    EXPECT_LE(size, 43135);
    const DWORD attributes = Attributes(config);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    const DWORD wanted = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(wanted, attributes & wanted) << "attributes 0x" << std::hex << attributes;

    ASSERT_TRUE(Click(login, IDCANCEL));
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
    ASSERT_TRUE(Click(setup, IDCANCEL));
    EXPECT_EQ(1u, program.WaitForExit());
    EXPECT_FALSE(Exists(OnDrive(kDriveR, L"Vaultkeep.dat")));
}

TEST_F(SetupTest, ConfigurationCopiedToAnotherVolumeLeadsToSetupThere) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    ASSERT_TRUE(CopyTo(OnDrive(kDriveR, L"Vaultkeep.exe"), OnDrive(kDriveQ, L"Vaultkeep.exe")));
    ASSERT_TRUE(CopyTo(OnDrive(kDriveR, L"Vaultkeep.dat"), OnDrive(kDriveQ, L"Vaultkeep.dat")));
    const std::string copied = ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.dat"));
    ASSERT_FALSE(copied.empty());

    Process onQ = Launch(kDriveQ);
    HWND setup = Await(onQ, kSetupTitle);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(Click(setup, IDCANCEL));
    EXPECT_EQ(1u, onQ.WaitForExit());
    EXPECT_EQ(copied, ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.dat")));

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

    ASSERT_TRUE(SetControlText(login, IDC_LOGIN_PASSWORD, L"secret13"));
    ASSERT_TRUE(Click(login, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return ControlVisible(login, IDC_LOGIN_INCORRECT); }))
        << "a wrong password shows no message; " << DescribeWindows(program);
    EXPECT_EQ(L"Incorrect Password.", ControlText(login, IDC_LOGIN_INCORRECT));
    EXPECT_TRUE(IsWindowVisible(login));

    ASSERT_TRUE(SetControlText(login, IDC_LOGIN_PASSWORD, L"secret12"));
    EXPECT_FALSE(ControlVisible(login, IDC_LOGIN_INCORRECT)) << "typing again hides the message";
    ASSERT_TRUE(Click(login, IDOK));
    HWND main = Await(program, MainTitle(kDriveR), kMainClass);
    ASSERT_TRUE(main);
    EXPECT_TRUE(WaitForGone(login));

    ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
    EXPECT_EQ(0u, program.WaitForExit());
}

using SingleInstanceTest = UiTest;

TEST_F(SingleInstanceTest, SecondStartEndsWithOneAndRaisesTheFirstWindow) {
    ASSERT_NO_FATAL_FAILURE(CreateVault(kDriveR, L"secret12"));
    Process first = Launch(kDriveR);
    HWND main = LogIn(first, kDriveR, L"secret12");
    ASSERT_TRUE(main);
    ASSERT_TRUE(PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(main) != FALSE; })) << "cannot minimize";

    Process second = Launch(kDriveR);
    EXPECT_EQ(1u, second.WaitForExit());
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(main) && IsWindowVisible(main); }))
        << "the first window stays minimized";
    EXPECT_TRUE(first.Running());

    ASSERT_TRUE(PostCommand(main, IDM_FILE_EXIT));
    EXPECT_EQ(0u, first.WaitForExit());
}

}  // namespace
}  // namespace ui
