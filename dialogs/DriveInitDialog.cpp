/*
 * Runs the drive-initialization dialog and installs onto a chosen drive. RefreshDriveList probes
 * letters A to Z with critical-error boxes suppressed, turns each drive's type and label into
 * button text and fills the buttons in order. A click reads the drive letter back from the button
 * and runs InstallOnDrive. It asks about reinstalling, checks free space, copies the executable,
 * writes the autorun file and offers to start the copy through the launcher set by SetLauncher or
 * through the shell.
 */
#include "dialogs/DriveInitDialog.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/Capacities.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"

namespace {

const char16_t kErrorCaption[] = u"Vaultkeep Error";

// A function-local static; while it is empty, InstallOnDrive starts the program through the shell
// instead.
Launcher& CurrentLauncher() {
    static Launcher launcher;
    return launcher;
}

void ShellLaunch(const platform::Path& program, const platform::Path& folder, HWND owner) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpVerb = L"open";
    info.lpFile = platform::W(program);
    info.lpParameters = L"";
    info.lpDirectory = platform::W(folder);
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

bool SameFile(const platform::Path& a, const platform::Path& b) {
    // Both paths are made full and upper-cased, so "e:\a.exe" and "E:\A.EXE" compare equal.
    return platform::UpperCase(platform::FullPath(a)) == platform::UpperCase(platform::FullPath(b));
}

bool WriteAutorun(const platform::Path& path) {
    platform::File file;
    if (!file.Create(path, platform::kAttrNormal)) return false;
    const std::string bytes = AutorunBytes();
    // No bytes counts as a failure; the file is closed either way, and the result is true only
    // when both the write and the close succeed.
    const bool written = !bytes.empty() && file.Write(bytes.data(), bytes.size());
    return file.Close() && written;
}

void ReportFilesFailed() {
    platform::ShowMessage(nullptr, u"Failed to install all of the files.", u"Install Failed", platform::kMbOk);
}

}  // namespace

DriveButton DescribeDrive(const std::u16string& root, UINT type, const std::u16string* label) {
    DriveButton button;
    const std::u16string shownLabel = label ? *label : std::u16string();
    // Only a removable drive with a readable volume gets an enabled button; the other listed types
    // are shown disabled, and a removable drive without a label reads "Unavailable".
    switch (type) {
    case DRIVE_UNKNOWN: button.text = root + u" - Unkown Type"; break;
    case DRIVE_REMOVABLE:
        button.text = root + u" - Removable\r\n" + (label ? *label : u"Unavailable");
        button.enabled = label != nullptr;
        break;
    case DRIVE_FIXED: button.text = root + u" - Hard Disk\r\n" + shownLabel; break;
    case DRIVE_REMOTE: button.text = root + u" - Network\r\n"; break;
    case DRIVE_CDROM: button.text = root + u" - CDROM\r\n" + shownLabel; break;
    default:  // no root directory, RAM disks and anything newer
        return button;
    }
    button.listed = true;
    button.text = platform::Truncated(button.text, capacity::kPathUnits);
    return button;
}

std::vector<DriveButton> DriveButtons(const std::function<DriveFacts(char16_t letter)>& probe) {
    std::vector<DriveButton> buttons;
    // Unlisted letters take no button, so the buttons are packed in letter order, and the loop
    // stops early once DRIVE_BUTTON_COUNT are filled.
    for (char16_t letter = u'A'; letter <= u'Z' && buttons.size() < DRIVE_BUTTON_COUNT; ++letter) {
        const DriveFacts facts = probe(letter);
        const std::u16string root = std::u16string(1, letter) + u":\\";
        DriveButton button = DescribeDrive(root, facts.type, facts.volumeReadable ? &facts.label : nullptr);
        if (button.listed) buttons.push_back(button);
    }
    return buttons;
}

DriveFacts ProbeDrive(char16_t letter) {
    const std::u16string root = std::u16string(1, letter) + u":\\";
    DriveFacts facts;
    facts.type = GetDriveTypeW(platform::W(root));
    // Volume information is asked for only these three types, so network and unknown drives are
    // never queried.
    if (facts.type == DRIVE_REMOVABLE || facts.type == DRIVE_FIXED || facts.type == DRIVE_CDROM) {
        wchar_t label[MAX_PATH + 1] = {};
        facts.volumeReadable =
            GetVolumeInformationW(platform::W(root), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) != 0;
        // The zeroed buffer is one unit longer than MAX_PATH, and wchar_t and char16_t are both
        // 16-bit on Windows.
        if (facts.volumeReadable) facts.label = reinterpret_cast<const char16_t*>(label);
    }
    return facts;
}

std::string AutorunBytes() {
    const wchar_t text[] =
        L"[autorun]\n"
        L"action=Run Vaultkeep (Personal Edition)\n"
        L"icon=Vaultkeep.exe\n"
        L"open=Vaultkeep.exe\n";
    const int length = static_cast<int>(wcslen(text));
    // The first call only measures; length excludes the terminator, so the bytes carry no NUL. A
    // failed measure gives an empty string, which WriteAutorun treats as failure.
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string bytes(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &bytes[0], needed, nullptr, nullptr);
    return bytes;
}

uint64_t InstallRoomNeeded(uint64_t programBytes) {
    constexpr uint64_t kAutorunRoom = 4096;
    // For example, a 1 000 000-byte program needs max(1 887 437, 1 004 096) = 1 887 437 bytes, and
    // a 3 000 000-byte one needs 3 004 096.
    return std::max(kInstallMinFreeBytes, programBytes + kAutorunRoom);
}

InstallResult InstallFiles(const platform::Path& root, HWND dialog) {
    const platform::Path self = platform::ExecutablePath();
    uint64_t available = 0;
    if (!platform::FreeBytesFor(root, &available)) {
        platform::ShowMessage(dialog,
                              u"There was an error trying to access the drive and Vaultkeep could not be installed.",
                              kErrorCaption, platform::kMbOk);
        return InstallResult::kDriveUnreadable;
    }
    uint64_t programBytes = 0;
    // The size's success is not checked: on failure programBytes stays 0 and the fixed minimum
    // applies.
    platform::EntrySize(self, &programBytes);
    if (available < InstallRoomNeeded(programBytes)) {
        platform::ShowMessage(dialog,
                              u"There is not enough free disk space on the drive to store required application.  "
                              u"2 MB of space is required.",
                              kErrorCaption, platform::kMbOk);
        return InstallResult::kNoSpace;
    }
    const platform::Path program = root + u"Vaultkeep.exe";
    // Installing onto the drive the program runs from: the file is already
    // there, and a failed copy onto itself would delete it.
    const bool copied = SameFile(self, program) || platform::CopyWholeFile(self, program);
    // The autorun file is written only once the program is in place; either failure is reported in
    // a box with no owner.
    if (!copied || !WriteAutorun(root + u"Autorun.inf")) {
        ReportFilesFailed();
        return InstallResult::kFilesFailed;
    }
    return InstallResult::kInstalled;
}

bool ReinstallWanted(const platform::Path& root, HWND dialog) {
    // A drive that is a vault already (perhaps the very drive this program
    // runs from) gets its program and autorun file replaced only when asked.
    if (platform::GetAttributes(root + u"Vaultkeep.dat") == platform::kInvalidAttributes) return true;
    const int answer = platform::ShowMessage(
        dialog,
        u"Drive " + root +
            u" is already set up with Vaultkeep. Installing again replaces its Vaultkeep.exe and Autorun.inf; its "
            u"configuration and encrypted files stay as they are.\r\n\r\nInstall again?",
        u"Installation", platform::kMbYesNo | platform::kMbIconQuestion);
    return answer == platform::kIdYes;
}

void InstallOnDrive(const platform::Path& root, HWND dialog) {
    if (!ReinstallWanted(root, dialog)) return;
    if (InstallFiles(root, dialog) != InstallResult::kInstalled) return;
    const int answer = platform::ShowMessage(
        nullptr,
        u"Drive " + root +
            u" has been initialized with the Vaultkeep software.\r\n\r\nPress YES to start the vaultkeep client.",
        u"Installation", platform::kMbYesNo);
    if (answer != platform::kIdYes) return;
    const platform::Path program = root + u"Vaultkeep.exe";
    if (CurrentLauncher())
        CurrentLauncher()(program, root, dialog);
    else
        ShellLaunch(program, root, dialog);
}

void SetLauncher(Launcher launcher) { CurrentLauncher() = std::move(launcher); }

bool CDriveInitDialog::OnInit() {
    // The slot is written before the list is filled, so its owner has the window from
    // initialisation on.
    if (slot_) *slot_ = hwnd();
    RefreshDriveList();
    return true;
}

void CDriveInitDialog::RefreshDriveList() {
    // An empty floppy or card reader must not raise the system's "no disk" box.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const std::vector<DriveButton> buttons = DriveButtons(&ProbeDrive);
    SetErrorMode(oldMode);
    // Buttons take consecutive ids from IDC_DRIVE_FIRST; every id after the last one used, up to
    // IDC_DRIVE_LAST, is hidden, so a drive that has gone loses its button on refresh.
    int id = IDC_DRIVE_FIRST;
    for (const DriveButton& button : buttons) {
        ShowItem(id, true);
        SetItemText(id, button.text);
        EnableItem(id, button.enabled);
        ++id;
    }
    for (; id <= IDC_DRIVE_LAST; ++id) ShowItem(id, false);
}

bool CDriveInitDialog::OnCommand(int id, int code, HWND) {
    if (id >= IDC_DRIVE_FIRST && id <= IDC_DRIVE_LAST) {
        if (code != BN_CLICKED) return false;
        const std::u16string text = platform::Truncated(ItemText(id), capacity::kEntryUnits);
        if (text.empty()) return true;
        InstallOnDrive(std::u16string(1, text[0]) + u":\\", hwnd());
        RefreshDriveList();
        return true;
    }
    switch (id) {
    case IDC_DRIVE_REFRESH: RefreshDriveList(); return true;
    case IDC_DRIVE_EXIT:
    case IDCANCEL:
        closed = true;
        End(id);
        return true;
    default: return false;
    }
}

void RunDriveInitDialog(HWND parent) {
    HWND window = nullptr;
    CDriveInitDialog dialog(&window);
    dialog.DoModal(parent, IDD_INIT_DRIVE);
}
