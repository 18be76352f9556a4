// Initializer mode: which starts open the drive dialog, what it offers, and
// what installing onto a drive leaves there.
#include "tests/ui/UiTest.h"

#include "res/resource.h"

namespace ui {
namespace {

// The exact Autorun.inf the installer must leave on a drive. It also serves as the start of a
// longer, older file, which shows that the old file is replaced and not just overwritten at its
// start.
const char kAutorun[] =
    "[autorun]\n"
    "action=Run Vaultkeep (Personal Edition)\n"
    "icon=Vaultkeep.exe\n"
    "open=Vaultkeep.exe\n";

// The visible drive button whose text begins with the drive's root, or 0.
int DriveButton(HWND dialog, wchar_t letter) {
    // Buttons are scanned in id order, and the first visible one whose text starts with the root
    // wins; rfind with position 0 tests for a prefix.
    const std::wstring root = Root(letter);
    for (int id = IDC_DRIVE_FIRST; id <= IDC_DRIVE_LAST; ++id) {
        if (ControlVisible(dialog, id) && ControlText(dialog, id).rfind(root, 0) == 0) return id;
    }
    return 0;
}

// label names the instantiated test, and letter and name choose where the program is installed and
// which file name is started.
struct Start {
    const char* label;
    wchar_t letter;
    const wchar_t* name;
};

class InitializerModeTest : public UiTest, public ::testing::WithParamInterface<Start> {};

TEST_P(InitializerModeTest, OpensDriveDialogAndExitEndsWithZero) {
    const Start start = GetParam();
    Install(start.letter, start.name);
    Process program = Launch(start.letter, start.name);
    HWND dialog = Await(program, kInitDriveTitle);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Click(dialog, IDC_DRIVE_EXIT));
    EXPECT_EQ(0u, program.WaitForExit());
    // Leaving the dialog must not create a vault file on the drive it started from.
    EXPECT_FALSE(Exists(OnDrive(start.letter, L"Vaultkeep.dat")));
}

// Three starts must each open the drive dialog: a setup-named copy on a removable drive, the usual
// name on the fixed disk, and an upper-case name on a removable drive.
INSTANTIATE_TEST_SUITE_P(Starts, InitializerModeTest,
                         ::testing::Values(Start{"SetupName", kDriveR, L"Vaultkeep-setup.exe"},
                                           Start{"FixedDisk", kDriveF, L"Vaultkeep.exe"},
                                           Start{"UpperCaseName", kDriveR, L"VAULTKEEP.EXE"}),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.label); });

using InstallTest = UiTest;

TEST_F(InstallTest, OffersOnlyRemovableDrives) {
    Install(kDriveF);
    Process program = Launch(kDriveF);
    HWND dialog = Await(program, kInitDriveTitle);
    ASSERT_TRUE(dialog);

    const int r = DriveButton(dialog, kDriveR);
    const int q = DriveButton(dialog, kDriveQ);
    const int f = DriveButton(dialog, kDriveF);
    ASSERT_NE(0, r);
    ASSERT_NE(0, q);
    ASSERT_NE(0, f);
    // Button ids rise with the drive letter, so F's id is below Q's and Q's is below R's.
    EXPECT_LT(f, q) << "buttons follow the letters";
    EXPECT_LT(q, r);
    // The button text starts with the root, the drive kind and a CR LF; the fixed disk is listed
    // but disabled.
    EXPECT_EQ(0u, ControlText(dialog, r).rfind(L"R:\\ - Removable\r\n", 0));
    EXPECT_TRUE(ControlEnabled(dialog, r));
    EXPECT_TRUE(ControlEnabled(dialog, q));
    EXPECT_EQ(0u, ControlText(dialog, f).rfind(L"F:\\ - Hard Disk\r\n", 0));
    EXPECT_FALSE(ControlEnabled(dialog, f));

    ASSERT_TRUE(Click(dialog, IDC_DRIVE_EXIT));
    EXPECT_EQ(0u, program.WaitForExit());
}

TEST_F(InstallTest, InstallingWritesProgramAndAutorunAndReplacesOldOnes) {
    // Older files on Q must be replaced by the install.
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveQ, L"Vaultkeep.exe"), "an older copy"));
    ASSERT_TRUE(WriteBytes(OnDrive(kDriveQ, L"Autorun.inf"),
                           std::string(kAutorun) + "label=something much longer than ours\n"));
    Install(kDriveR, L"Vaultkeep-setup.exe");
    Process program = Launch(kDriveR, L"Vaultkeep-setup.exe");
    HWND dialog = Await(program, kInitDriveTitle);
    ASSERT_TRUE(dialog);
    const int q = DriveButton(dialog, kDriveQ);
    ASSERT_NE(0, q);

    ASSERT_TRUE(Click(dialog, q));
    HWND offer = Await(program, L"Installation");
    ASSERT_TRUE(offer);
    EXPECT_EQ(
        L"Drive Q:\\ has been initialized with the Vaultkeep software.\r\n\r\n"
        L"Press YES to start the vaultkeep client.",
        MessageBoxText(offer));
    EXPECT_TRUE(GetDlgItem(offer, IDYES));
    // Answering No keeps the client from starting, so the checks below see only what installing
    // wrote.
    ASSERT_TRUE(Click(offer, IDNO));
    EXPECT_TRUE(WaitForGone(offer));

    EXPECT_EQ(ReadBytes(ProgramPath()), ReadBytes(OnDrive(kDriveQ, L"Vaultkeep.exe")));
    EXPECT_EQ(kAutorun, ReadBytes(OnDrive(kDriveQ, L"Autorun.inf")));
    EXPECT_FALSE(Exists(OnDrive(kDriveQ, L"Vaultkeep.dat")));
    // Installing onto Q writes nothing named Vaultkeep.exe to R, the drive the setup copy ran
    // from.
    EXPECT_FALSE(Exists(OnDrive(kDriveR, L"Vaultkeep.exe")));

    // The dialog stays open for further drives.
    EXPECT_TRUE(IsWindowVisible(dialog));
    // Q stays offered after its install.
    EXPECT_NE(0, DriveButton(dialog, kDriveQ));
    ASSERT_TRUE(Click(dialog, IDC_DRIVE_EXIT));
    EXPECT_EQ(0u, program.WaitForExit());
}

}  // namespace
}  // namespace ui
