#include "commands/OpenWatchers.h"

#include <atomic>

#include "commands/ExplorerView.h"
#include "engine/ContainerIo.h"
#include "engine/EncryptJob.h"
#include "engine/FileChecksum.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "win/MessagePump.h"
#include "win/ShellLaunch.h"
#include "win/Thread.h"
#include "win/Win32Handles.h"

namespace {

std::atomic<int> g_runningWatchers{0};
constexpr UINT kRefreshAfterEncryptBackMs = 500;
// An application that ends this soon after it was started without having
// changed the copy was a launcher: it handed the file on to another
// process (often one already running) that nothing can wait for.
constexpr ULONGLONG kLauncherMs = 1500;
// How often a copy without a process is looked at besides its folder's
// change notifications (which a network or odd file system may not send).
constexpr DWORD kRecheckMs = 2000;
// An application saving writes in several steps: the copy is read once its
// folder has been quiet this long.
constexpr DWORD kSettleMs = 300;

// Set when the program ends: every watcher does its last duty and ends.
KernelHandle& EndingEvent() {
    static KernelHandle ending(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return ending;
}

struct ChangeNotificationTraits {
    using Handle = HANDLE;
    static Handle Null() { return INVALID_HANDLE_VALUE; }
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { FindCloseChangeNotification(handle); }
};
using ChangeNotification = platform::UniqueHandle<ChangeNotificationTraits>;

// The copy held open by another process in a way that keeps others from
// writing it: the application still has the document open.
bool HeldByAnApplication(const platform::Path& copy) {
    const HANDLE file = CreateFileW(platform::W(copy), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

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

// One opened copy and what its container holds of it.
class CopyWatch {
public:
    explicit CopyWatch(const TempCopy& copy) : copy_(copy), inContainer_(TakeFingerprint(copy.copy)) {}

    const TempCopy& copy() const { return copy_; }

    // Whether the copy may hold what the container does not; a copy that
    // cannot be read counts as changed. A copy the application removed
    // holds nothing to put back.
    bool Changed() const {
        return platform::FileExists(copy_.copy) && FingerprintsDiffer(inContainer_, TakeFingerprint(copy_.copy));
    }

    // Enciphers a changed copy back. False when it could not be (reported
    // once); the copy then must stay.
    bool PutBack() {
        if (!platform::FileExists(copy_.copy)) return true;
        const FileFingerprint now = TakeFingerprint(copy_.copy);
        if (!FingerprintsDiffer(inContainer_, now)) return true;
        if (!EncryptCopyBack(copy_)) {
            if (!failed_) ReportCopyKept(copy_);
            failed_ = true;
            failedAt_ = now;
            return false;
        }
        // What changes while the job reads the copy is seen at the next look.
        inContainer_ = now;
        Explorer().refreshSoon(kRefreshAfterEncryptBackMs);
        return true;
    }

    // While the application still has the copy: only a copy that was read
    // whole is put back; one being written is looked at again later. After
    // a failure (a full drive) the next try waits for the next save.
    void PutBackIfReadable() {
        if (!platform::FileExists(copy_.copy)) return;
        const FileFingerprint now = TakeFingerprint(copy_.copy);
        if (!now.read || !FingerprintsDiffer(inContainer_, now)) return;
        if (failed_ && !FingerprintsDiffer(failedAt_, now)) return;
        PutBack();
    }

private:
    TempCopy copy_;
    FileFingerprint inContainer_;
    bool failed_ = false;
    FileFingerprint failedAt_;
};

// The application has ended: a changed copy goes back, and the copy goes
// unless it holds the only record of the user's changes.
void FinishAfterApplication(CopyWatch& watch) {
    if (!watch.PutBack()) return;
    RemoveTempCopy(watch.copy());
}

// At the program's end: what changed goes back, and a copy that is still
// open stays with its record, to be offered at the next start.
void FinishAtEnd(CopyWatch& watch, bool stillOpen) {
    if (!watch.PutBack()) return;
    if (stillOpen || HeldByAnApplication(watch.copy().copy)) return;
    RemoveTempCopy(watch.copy());
}

enum class WatchEnd { kClosed, kProgramEnds };

// Puts back every change to a copy whose application cannot be waited for,
// as it is saved, until the application that held the copy open lets it go
// or the program ends.
WatchEnd FollowSaves(CopyWatch& watch, const ChangeNotification& changes) {
    const platform::Path& copy = watch.copy().copy;
    bool seenHeld = false;
    for (;;) {
        HANDLE waits[2] = {EndingEvent().get(), changes.get()};
        const DWORD count = changes ? 2 : 1;
        const DWORD woken = WaitForMultipleObjects(count, waits, FALSE, kRecheckMs);
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) return WatchEnd::kProgramEnds;
        const bool saved = woken == WAIT_OBJECT_0 + 1;
        if (saved) {
            // Let the application finish its save; the later notifications
            // of the same save are taken with it.
            do {
                FindNextChangeNotification(changes.get());
            } while (WaitForSingleObject(changes.get(), kSettleMs) == WAIT_OBJECT_0);
        }
        if (saved || !changes) {
            // Looked at before the put-back as well: the application may let
            // the copy go while the job runs.
            if (HeldByAnApplication(copy)) seenHeld = true;
            watch.PutBackIfReadable();
        } else if (!seenHeld) {
            // Nothing saved: the copy is left alone, so that no look at it
            // ever stands in the way of the application's next save.
            continue;
        }
        if (HeldByAnApplication(copy))
            seenHeld = true;
        else if (seenHeld)
            return WatchEnd::kClosed;
    }
}

void WatchWithoutProcess(CopyWatch& watch, ChangeNotification changes) {
    const WatchEnd end = FollowSaves(watch, changes);
    // An open handle on the copy's folder would keep it from being removed.
    changes.reset();
    if (end == WatchEnd::kClosed)
        FinishAfterApplication(watch);
    else
        FinishAtEnd(watch, false);
}

// Made before the application gets the copy, so that no save goes unseen.
ChangeNotification WatchFolderOf(const TempCopy& copy) {
    return ChangeNotification(FindFirstChangeNotificationW(
        platform::W(copy.folder), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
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

// Waits for the application of the copy, then for whatever it left open.
void FollowApplication(CopyWatch& watch, KernelHandle process, ChangeNotification changes) {
    if (process) {
        const ULONGLONG started = GetTickCount64();
        HANDLE waits[2] = {process.get(), EndingEvent().get()};
        const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) {
            changes.reset();
            FinishAtEnd(watch, WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT);
            return;
        }
        const bool quick = GetTickCount64() - started < kLauncherMs;
        if (watch.Changed() || (!quick && !HeldByAnApplication(watch.copy().copy))) {
            changes.reset();
            FinishAfterApplication(watch);
            return;
        }
    }
    // What was saved meanwhile has left the notification signalled.
    WatchWithoutProcess(watch, std::move(changes));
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
    CopyWatch watch(record->copy);
    ChangeNotification changes = WatchFolderOf(record->copy);
    ShellLaunch launch = ShellOpenFile(record->copy.copy, directory);
    if (!launch.started) {
        changes.reset();
        ReportShellError(launch.error, record->copy.copy);
        RemoveTempCopy(record->copy);
        return;
    }
    FollowApplication(watch, std::move(launch.process), std::move(changes));
}

void WatchOpenWith(WatchRecord* raw) {
    std::unique_ptr<WatchRecord> record(raw);
    ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const platform::Path directory = PrepareWatcherThread(*record);
    CopyWatch watch(record->copy);
    ChangeNotification changes = WatchFolderOf(record->copy);
    ShellLaunch launch = OpenWithChosenApplication(record->copy.copy, directory);
    if (!launch.started) {
        changes.reset();
        RemoveTempCopy(record->copy);
        return;
    }
    // Without a process the chooser handed the copy to an application that
    // was running already, or the user chose nothing: the copy is watched.
    FollowApplication(watch, std::move(launch.process), std::move(changes));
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

void EndWatchers() {
    SetEvent(EndingEvent().get());
    // A watcher may be asking this thread for something (its job's dialog,
    // the current folder): its messages are served meanwhile.
    while (g_runningWatchers.load() > 0) {
        PumpWaitingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    ResetEvent(EndingEvent().get());
}
