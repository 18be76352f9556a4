#include "commands/OpenWatchers.h"

#include <atomic>

#include "commands/ExplorerView.h"
#include "engine/ContainerIo.h"
#include "engine/EncryptJob.h"
#include "engine/FileChecksum.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "win/ShellLaunch.h"
#include "win/Thread.h"
#include "win/Win32Handles.h"

namespace {

std::atomic<int> g_runningWatchers{0};
constexpr UINT kRefreshAfterEncryptBackMs = 500;

// The copy holds changes that are not in the container: it must not be
// removed, and its record brings it back at the next start.
void ReportCopyKept(const TempCopy& copy) {
    platform::ShowMessage(
        platform::MainWindow(),
        platform::Truncated(platform::FormatText(u"The changes to %s could not be encrypted back into it.  The "
                                                 u"decrypted copy is kept in %s, and Vaultkeep offers it again "
                                                 u"the next time it starts.",
                                                 {copy.container, copy.copy}),
                            1024),
        u"Vaultkeep Error", platform::kMbOk);
}

// After the application: a changed copy goes back into the container, and
// the copy goes unless it holds the only record of the user's changes.
void FinishWatch(const WatchRecord& record, uint32_t before) {
    const TempCopy& copy = record.copy;
    // A copy the application removed holds nothing to put back.
    if (platform::FileExists(copy.copy) && FileChecksum(copy.copy) != before) {
        if (!EncryptCopyBack(copy)) {
            ReportCopyKept(copy);
            return;
        }
        Explorer().refreshSoon(kRefreshAfterEncryptBackMs);
    }
    RemoveTempCopy(copy);
}

// What both watchers do before handing out the copy; returns the folder the
// application is started in.
platform::Path PrepareWatcherThread(const WatchRecord& record) {
    // The tree belongs to the UI thread: the current folder is taken there.
    Explorer().runOnUiThread([] { Explorer().syncCurrentFolder(); });
    // The copy's own folder, not the program's (the drive's root): an
    // application still open after the program has ended would otherwise
    // keep the drive from being ejected.
    return FolderOf(record.copy.copy);
}

}  // namespace

bool EncryptCopyBack(const TempCopy& copy) {
    CEncryptJob job;
    // The job's own removal of its source would be a plain deletion; the
    // caller wipes the copy once the container is safe.
    job.AddWorkItem(MakeEncryptWorkItem(false, copy.copy, copy.container, FileNameOf(copy.copy)));
    const int result = job.Run();
    return result != 2 && job.items().front().done;
}

void WatchShellOpen(WatchRecord* raw) {
    std::unique_ptr<WatchRecord> record(raw);
    ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const platform::Path directory = PrepareWatcherThread(*record);
    const uint32_t before = FileChecksum(record->copy.copy);
    ShellLaunch launch = ShellOpenFile(record->copy.copy, directory, kReportFailureOurselves);
    if (!launch.started) {
        ReportShellError(launch.error);
        RemoveTempCopy(record->copy);
        return;
    }
    if (launch.process) WaitForSingleObject(launch.process.get(), INFINITE);
    FinishWatch(*record, before);
}

void WatchOpenWith(WatchRecord* raw) {
    std::unique_ptr<WatchRecord> record(raw);
    ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const platform::Path directory = PrepareWatcherThread(*record);
    const uint32_t before = FileChecksum(record->copy.copy);
    KernelHandle process = OpenWithChosenApplication(record->copy.copy, directory);
    if (process) WaitForSingleObject(process.get(), INFINITE);
    FinishWatch(*record, before);
}

bool StartWatcher(WatcherBody watcher, std::unique_ptr<WatchRecord>* record) {
    WatchRecord* handedOver = record->get();
    ++g_runningWatchers;
    const KernelHandle thread = StartThread([watcher, handedOver]() -> DWORD {
        watcher(handedOver);
        --g_runningWatchers;
        return 0;
    });
    if (!thread) {
        --g_runningWatchers;
        return false;
    }
    record->release();
    return true;
}

int RunningWatchers() { return g_runningWatchers.load(); }
