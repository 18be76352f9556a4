/*
 * Opens the list's selection. A selected folder is shown instead, a container is decrypted into a
 * temporary copy that a watcher thread takes over, and a plain file is launched through the shell.
 * Programs, scripts, shortcuts and names holding bidirectional controls are confirmed with a
 * warning first. For a container, PrepareTempCopy finds the copy's place, a CDecryptJob fills it,
 * and StartWatcher takes over the WatchRecord. At each failure along that path the copy is removed
 * again. Open With follows the same path with another watcher, or the shell's chooser for a plain
 * file.
 */
#include "commands/OpenCommand.h"

#include <memory>

#include "commands/ExplorerView.h"
#include "commands/OpenWatchers.h"
#include "commands/TempCopies.h"
#include "engine/Container.h"
#include "engine/DecryptJob.h"
#include "platform/Capacities.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "rules/ExecutableName.h"
#include "rules/StoredName.h"
#include "win/ShellLaunch.h"

namespace {

constexpr size_t kStoredNameCapacity = capacity::kPathUnits;
// Gives the application time to come up before the next file or command.
constexpr uint32_t kPauseAfterWatcherMs = 750;

// Only kNameUnusable blames the stored name. Every other result is reported as the temporary
// folder's problem.
void ReportCannotPrepare(PrepareResult result, const platform::Path& container, const std::u16string& storedName) {
    std::u16string text;
    if (result == PrepareResult::kNameUnusable)
        text = platform::FormatText(
            u"The encrypted file %s can not be opened: the file name stored in it (%s) can "
            u"not be used for a file.",
            {container, storedName});
    else
        text = platform::FormatText(
            u"The encrypted file %s can not be opened: no temporary copy of it can be made "
            u"in %s.",
            {container, platform::TempFolder()});
    // The text is cut to 1024 units.
    platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, 1024), u"Vaultkeep Error", platform::kMbOk);
}

std::u16string ProgramExtensions() {
    wchar_t buffer[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"PATHEXT", buffer, 1024);
    // A result of 0 means the variable is unset or could not be read, and a result of 1024 or more
    // is the size a larger buffer would need. Both give an empty extension list to
    // IsExecutableName.
    if (n == 0 || n >= 1024) return {};
    // `n` counts the units without the terminator.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), n);
}

// Opening a program, a script or a shortcut runs what the drive holds: the
// user says so first. `name` is what the list shows.
bool MayOpen(const std::u16string& name) {
    const bool reordered = HasBidiControl(name);
    // The bidi check comes first, so a name that only looks harmless is still asked about. A plain
    // name such as "report.pdf" opens without a question.
    if (!reordered && !IsExecutableName(name, ProgramExtensions())) return true;
    const std::u16string text = reordered
                                    ? platform::FormatText(
                                          u"The name of %s holds characters that change the order in which it is "
                                          u"shown: it may be another type of file than it seems, and opening it may "
                                          u"run a program.\n\nDo you want to open it?",
                                          {ShownName(name)})
                                    : platform::FormatText(
                                          u"%s is a program, or a file that runs one.  Opening it runs it on this "
                                          u"computer.\n\nDo you want to open it?",
                                          {ShownName(name)});
    // Only Yes opens the file.
    return platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, 1024), u"Vaultkeep",
                                 platform::kMbYesNo | platform::kMbIconWarning) == platform::kIdYes;
}

// Deciphers the container into a copy of its own and leaves the copy to a watcher.
void OpenContainer(const platform::Path& container, const std::u16string& storedName, WatcherBody watcher) {
    // The question is asked only for the plain open watcher, and only for a stored name that
    // IsSafeStoredName accepts.
    if (watcher == &WatchShellOpen && IsSafeStoredName(storedName) && !MayOpen(storedName)) return;
    TempCopy copy;
    const PrepareResult prepared = PrepareTempCopy(container, storedName, &copy);
    if (prepared != PrepareResult::kReady) {
        ReportCannotPrepare(prepared, container, storedName);
        return;
    }
    CDecryptJob job;
    job.AddWorkItem(MakeDecryptWorkItem(false, container, copy.copy));
    // A result of 2 or a copy that is missing leaves nothing to open, so the copy is removed.
    if (job.Run() == 2 || !platform::FileExists(copy.copy)) {
        RemoveTempCopy(copy);
        return;
    }
    auto record = std::make_unique<WatchRecord>();
    record->copy = copy;
    // StartWatcher releases the record only once the thread exists. On failure it is still owned
    // here and freed when this call ends.
    if (!StartWatcher(watcher, &record)) {
        RemoveTempCopy(copy);
        return;
    }
    // The pause is kPauseAfterWatcherMs, given to the application to come up before the next file
    // or command.
    platform::SleepMs(kPauseAfterWatcherMs);
}

void OpenPlainFile(const platform::Path& path) {
    if (path.find(u".vxx") != std::u16string::npos) {
        platform::ShowMessage(platform::MainWindow(), u"This type of file can not be run or opened.", u"Vaultkeep",
                              platform::kMbOk);
        return;
    }
    // Here the full path is checked, while containers are checked by their stored name.
    if (!MayOpen(path)) return;
    // Nothing waits for the application of a plain file: its process handle is let go at once.
    const ShellLaunch launch = ShellOpenFile(path, CurrentDirectoryPath());
    // The user closed the shell's own window without choosing: nothing to report.
    if (!launch.started && launch.error != ERROR_CANCELLED)
        platform::ShowMessage(platform::MainWindow(),
                              u"There was an error opening the data file.  You may not have an application on this "
                              u"computer that can run this file.",
                              u"Vaultkeep", platform::kMbOk);
}

bool IsFolder(const platform::Path& path) {
    const uint32_t attributes = platform::GetAttributes(path);
    // A path whose attributes cannot be read is not a folder.
    return attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory);
}

}  // namespace

void OpenSelection() {
    const std::vector<std::u16string> paths = Explorer().selection();
    if (paths.empty()) {
        platform::ShowMessage(platform::MainWindow(),
                              u"You must select a file in the right window in order to run or open it.",
                              u"Vaultkeep Error", platform::kMbOk);
        return;
    }
    // The loop stops at the first folder. For a selection of a.txt, Sub and b.txt, a.txt opens,
    // Sub is shown, and b.txt is never opened.
    for (const platform::Path& path : paths) {
        if (IsFolder(path)) {
            Explorer().showFolder(path);
            return;
        }
        std::u16string storedName;
        if (ProbeContainer(path, &storedName, kStoredNameCapacity))
            OpenContainer(path, storedName, &WatchShellOpen);
        else
            OpenPlainFile(path);
    }
}

void OpenSelectionWith() {
    const std::vector<std::u16string> paths = Explorer().selection();
    // Anything but exactly one selected row does nothing.
    if (paths.size() != 1) return;
    const platform::Path& path = paths.front();
    std::u16string storedName;
    if (ProbeContainer(path, &storedName, kStoredNameCapacity))
        OpenContainer(path, storedName, &WatchOpenWith);
    else
        OpenWithChosenApplicationNoWait(path, CurrentDirectoryPath());
}
