#include "app/Startup.h"

#include <commctrl.h>

#include "app/BusyWindow.h"
#include "app/ExistingVault.h"
#include "app/FileTypeRegistration.h"
#include "app/LeftCopies.h"
#include "app/SingleInstance.h"
#include "dialogs/DriveInitDialog.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/ProgressDialog.h"
#include "dialogs/SetupDialog.h"
#include "engine/JobJournal.h"
#include "explorer/MainExplorerView.h"
#include "explorer/MainWindow.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Prompt.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "vault/CrtRand.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"
#include "win/Dialog.h"
#include "win/MessagePump.h"

namespace {

// Seconds since 1970, as the C library's time() counts them.
uint32_t CalendarSeconds() {
    constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
    const uint64_t now = platform::CurrentClock().NowFileTime();
    return now > kUnixEpochAsFileTime ? static_cast<uint32_t>((now - kUnixEpochAsFileTime) / 10000000u) : 0;
}

bool RunSetupDialog() {
    CSetupDialog setup;
    setup.Run(GetDesktopWindow());
    return setup.completed;
}

bool RunLoginDialog() {
    CLoginDialog login;
    login.Run(GetDesktopWindow());
    return login.loggedIn;
}

// A credential dialog that ends the program posts a quit with its code.
int PendingQuitCode(int otherwise) {
    MSG message;
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(message.wParam);
    return otherwise;
}

int RunInitializer() {
    CloseBusyWindow();
    RunDriveInitDialog(GetDesktopWindow());
    return 0;
}

// Everything the window shows and every relative name (the folder opened
// files start in) must be the drive the configuration came from, whatever
// folder the program was started in.
bool EnterDriveRoot(const platform::Path& root) {
    if (SetCurrentDirectoryW(platform::W(root))) return true;
    platform::ShowMessage(platform::kDesktopOwner, u"Vaultkeep cannot open the drive " + root + u" it runs from.",
                          u"Vaultkeep Error", platform::kMbOk | platform::kMbIconError);
    return false;
}

// First-run setup on a drive whose configuration did not open. The old file
// is kept aside and the user asked first: setup replaces the only key to the
// drive's containers.
// False, with the exit code, when the program ends instead of logging in.
bool RunFirstRunSetup(const platform::Path& root, int* exitCode) {
    KeptConfig kept;
    if (!ConfirmSetupOverExistingVault(root, &kept)) {
        *exitCode = 1;
        return false;
    }
    if (!RunSetupDialog()) {
        DropUnusedKeptCopy(kept);
        *exitCode = PendingQuitCode(1);
        return false;
    }
    g_crtRand.Seed(CalendarSeconds());
    const SaveStatus saved = g_config.Save(nullptr);
    if (saved == SaveStatus::kSaved) return true;
    *exitCode = OutcomeOfSave(saved).exitCode;
    return false;
}

}  // namespace

bool PassesNameTest(const std::u16string& executablePath) {
    const bool named = executablePath.find(u"Vaultkeep.exe") != std::u16string::npos ||
                       executablePath.find(u"vaultkeep.exe") != std::u16string::npos;
    return named && executablePath.find(u"Vaultkeep-") == std::u16string::npos;
}

StartMode ChooseMode(const std::u16string& executablePath, UINT driveType) {
    // Without a drive root there is no place for the drive's configuration.
    if (driveType == DRIVE_FIXED || driveType == DRIVE_NO_ROOT_DIR) return StartMode::kInitializer;
    return PassesNameTest(executablePath) ? StartMode::kExplorer : StartMode::kInitializer;
}

int RunStartup(HINSTANCE instance, int showCommand) {
    const platform::Path executable = platform::ExecutablePath();
    const platform::Path root = platform::DriveRootOf(executable);
    // The configuration file lives in the root of the drive the program runs from.
    g_config.BuildConfigKey(root);

    // Asking the full file path would always answer "no root directory".
    const UINT driveType = root.empty() ? DRIVE_NO_ROOT_DIR : GetDriveTypeW(platform::W(root));
    const StartMode mode = ChooseMode(executable, driveType);
    // Only a drive's vault runs once; installing onto drives holds none.
    if (mode == StartMode::kExplorer && !CheckSingleInstance(root)) return 1;
    StartBusyWindow();
    RegisterFileType();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    if (mode == StartMode::kInitializer) return RunInitializer();

    if (!EnterDriveRoot(root)) return 1;
    if (!g_config.Load()) {
        CloseBusyWindow();
        int exitCode = 1;
        if (!RunFirstRunSetup(root, &exitCode)) return exitCode;
    }
    CloseBusyWindow();
    if (!RunLoginDialog()) return 1;
    OpenSession(g_vaultKey);
    // A run cut short may have left a file of the drive in the temporary folder.
    for (const std::u16string& text : RecoverInterruptedJobs(root))
        platform::ShowMessage(platform::kDesktopOwner, text, u"Vaultkeep",
                              platform::kMbOk | platform::kMbIconInformation);

    InstallProgressDialogs();
    ConnectExplorer();
    RegisterMainClass(instance);
    if (!CreateMainWindow(instance, showCommand)) return 0;
    // Only now are the keys there to encrypt a copy a crash left behind.
    OfferLeftCopies();
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    SetTimer(static_cast<HWND>(platform::MainWindow()), kTimerIdleClose, kIdleTimerMs, nullptr);
    return RunMessageLoop(accelerators);
}
