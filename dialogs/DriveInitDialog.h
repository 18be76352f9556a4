// Drive initialization (dialog 150): a grid of drive buttons; choosing a
// removable drive copies the program to its root as "Vaultkeep.exe", writes
// its "Autorun.inf" and offers to start the new copy.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "win/Dialog.h"

// What one drive letter shows: no button at all, or a button's text and state.
struct DriveButton {
    bool listed = false;
    std::u16string text;
    bool enabled = false;
};

// `type` is the GetDriveTypeW answer for `root`; `label` is null when the
// volume information cannot be read.
DriveButton DescribeDrive(const std::u16string& root, UINT type, const std::u16string* label);

struct DriveFacts {
    UINT type = DRIVE_NO_ROOT_DIR;
    bool volumeReadable = false;
    std::u16string label;
};
// The buttons for the letters A to Z in order, at most 24 of them.
std::vector<DriveButton> DriveButtons(const std::function<DriveFacts(char16_t letter)>& probe);
DriveFacts ProbeDrive(char16_t letter);

// 1.8 x 1 048 576 bytes, rounded up to a whole byte.
constexpr uint64_t kInstallMinFreeBytes = 1887437;
// The room an install needs: the figure above, or, once the program has
// outgrown it, the program's own size and a cluster for its autorun file. A
// drive with less would take half a program.
uint64_t InstallRoomNeeded(uint64_t programBytes);
// The autorun file's exact bytes, in the ANSI code page.
std::string AutorunBytes();

enum class InstallResult { kInstalled, kDriveUnreadable, kNoSpace, kFilesFailed };
// Copies the program and writes the autorun file into `root` (ending in a
// backslash); failures are told to the user, the first two owned by `dialog`.
InstallResult InstallFiles(const platform::Path& root, HWND dialog);
// Asks before installing onto a drive that is a vault already; false when
// the user declines.
bool ReinstallWanted(const platform::Path& root, HWND dialog);
// InstallFiles, then the offer to start the new copy.
void InstallOnDrive(const platform::Path& root, HWND dialog);

// Starts the installed copy; tests replace it to see what would be started.
using Launcher = std::function<void(const platform::Path& program, const platform::Path& folder, HWND owner)>;
void SetLauncher(Launcher launcher);  // empty restores the shell's

class CDriveInitDialog : public CDialog {
public:
    // `slot`, when given, receives the dialog's window at initialisation.
    explicit CDriveInitDialog(HWND* slot = nullptr) : slot_(slot) {}
    void RefreshDriveList();
    bool closed = false;

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    HWND* slot_;
};

// Runs the dialog modally with the given parent (the desktop).
void RunDriveInitDialog(HWND parent);
