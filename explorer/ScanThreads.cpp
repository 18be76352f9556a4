#include "explorer/ScanThreads.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "engine/EncryptJob.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "platform/win32/Wide.h"
#include "rules/TreePaths.h"
#include "win/MessagePump.h"
#include "win/Thread.h"
#include "win/UiMailbox.h"
#include "win/Win32Handles.h"

namespace {

constexpr DWORD kThreadStackBytes = 2048;
constexpr DWORD kBufferStepBytes = 50000;
constexpr DWORD kCommandBusyPollMs = 50;
constexpr DWORD kWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE;
constexpr wchar_t kInternalErrorCaption[] = L"Vaultkeep Internal Error";
constexpr wchar_t kRebaseFailedText[] =
    L"There was an internal error trying to rename one or more items in the directory tree.  The list may not be "
    L"stable and the application should be restarted.";

// Counts calls of ScheduleListRefresh that found their path in the current
// folder; used on the UI thread only.
uint32_t g_listRefreshCounter = 0;

struct WatcherThread {
    KernelHandle thread;
    KernelHandle stop;
};
WatcherThread g_watcher;

class BusyScope {
public:
    BusyScope() { g_dirTree.EnterBusy(); }
    ~BusyScope() { g_dirTree.LeaveBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// UI thread.
void ScheduleListRefreshHere(const platform::Path& path) {
    if (!IsInCurrentFolder(path, g_explorer.currentFolder)) return;
    const uint32_t delay = NextListRefreshDelayMs(&g_listRefreshCounter);
    if (g_explorer.mainWindow) SetTimer(g_explorer.mainWindow, kTimerListRefresh, delay, nullptr);
}

// The list's share of a change, each one step on the UI thread; without a
// list the change only schedules a refresh.
void AddListRow(const platform::Path& path) {
    UiThreadMailbox().Run([&] {
        if (!IsInCurrentFolder(path, g_explorer.currentFolder)) return;
        if (g_fileList.hwnd())
            g_fileList.AddListEntry(ParentFolder(path), LastComponent(path), nullptr);
        else
            ScheduleListRefreshHere(path);
    });
}

void RemoveListRow(const platform::Path& path) {
    UiThreadMailbox().Run([&] {
        const int row = g_fileList.hwnd() ? g_fileList.FindListItem(path, false) : -1;
        if (row < 0)
            ScheduleListRefreshHere(path);
        else
            SendMessageW(g_fileList.hwnd(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    });
}

void UpdateListRow(const platform::Path& path, bool isFolder) {
    UiThreadMailbox().Run([&] {
        const int row = g_fileList.hwnd() ? g_fileList.FindListItem(path, false) : -1;
        if (row < 0) {
            if (!isFolder) ScheduleListRefreshHere(path);
        } else if (!IsCommandBusy()) {
            g_fileList.SetListItemTexts(path, nullptr, row, nullptr);
        }
    });
}

// Looked up at the new name, in the same step as the rename, so that no other
// change of the list can move the row in between.
void RenameListRow(const platform::Path& oldPath, const platform::Path& newPath) {
    UiThreadMailbox().Run([&] {
        const int row = g_fileList.hwnd() ? g_fileList.FindListItem(oldPath, true) : -1;
        const bool sameFolder = SameTreePath(ParentFolder(oldPath), ParentFolder(newPath));
        if (row >= 0 && sameFolder) {
            g_fileList.RenameListItem(newPath, row);
            return;
        }
        // Moved out of the shown folder, or into it.
        if (row >= 0)
            SendMessageW(g_fileList.hwnd(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        else
            ScheduleListRefreshHere(oldPath);
        if (!sameFolder) ScheduleListRefreshHere(newPath);
    });
}

bool IsDirectory(const platform::Path& path) {
    const DWORD attributes = GetFileAttributesW(platform::W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Applies the change records of one watch to the tree and the list.
class ChangeApplier {
public:
    ChangeApplier(platform::Path root, HANDLE stop) : root_(std::move(root)), stop_(stop) {}

    void ApplyBatch(const unsigned char* buffer, DWORD bytes);

private:
    void Apply(DWORD action, const platform::Path& fullPath);
    void OnAdded(const platform::Path& fullPath);
    void OnRemoved(const platform::Path& fullPath);
    void OnModified(const platform::Path& fullPath);
    void OnRenamedOldName(const platform::Path& fullPath);
    void OnRenamedNewName(const platform::Path& fullPath);
    void AddFolder(const platform::Path& fullPath);
    void RenameFolder(const platform::Path& oldPath, const platform::Path& newPath);
    bool IsHiddenFromTree(const platform::Path& fullPath) const;
    void ShowStatus(const std::u16string& text) const;

    platform::Path root_;
    HANDLE stop_;
    // The old name of a rename, kept until its new name arrives.
    platform::Path pendingOldName_;
    bool hasPendingOldName_ = false;
};

void ChangeApplier::ApplyBatch(const unsigned char* buffer, DWORD bytes) {
    BusyScope busy;
    constexpr size_t kHeader = offsetof(FILE_NOTIFY_INFORMATION, FileName);
    size_t offset = 0;
    while (offset + kHeader <= bytes) {
        const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
        const size_t available = (bytes - offset - kHeader) / sizeof(wchar_t);
        const size_t units =
            std::min({static_cast<size_t>(record->FileNameLength / sizeof(wchar_t)), available, kFolderPathUnits});
        const std::u16string name(reinterpret_cast<const char16_t*>(record->FileName), units);
        platform::Path fullPath;
        // A cut path would name another entry.
        if (!EncryptionRunning() && JoinTreePath(root_, name, kFolderPathUnits, &fullPath))
            Apply(record->Action, fullPath);
        if (record->NextEntryOffset == 0) break;
        offset += record->NextEntryOffset;
    }
    UiThreadMailbox().StartTimer(kTimerRepaint, kRepaintDelayMs);
}

void ChangeApplier::Apply(DWORD action, const platform::Path& fullPath) {
    // An old name without a new one left the watched drive.
    if (hasPendingOldName_ && action != FILE_ACTION_RENAMED_NEW_NAME) {
        hasPendingOldName_ = false;
        OnRemoved(pendingOldName_);
    }
    switch (action) {
    case FILE_ACTION_ADDED: OnAdded(fullPath); break;
    case FILE_ACTION_REMOVED: OnRemoved(fullPath); break;
    case FILE_ACTION_MODIFIED: OnModified(fullPath); break;
    case FILE_ACTION_RENAMED_OLD_NAME: OnRenamedOldName(fullPath); break;
    case FILE_ACTION_RENAMED_NEW_NAME: OnRenamedNewName(fullPath); break;
    default: break;
    }
}

// Folders whose name, or an ancestor's below the root, begins with a dot.
bool ChangeApplier::IsHiddenFromTree(const platform::Path& fullPath) const {
    if (fullPath.size() <= root_.size()) return false;
    const platform::Path relative = fullPath.substr(root_.size());
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find_first_of(u"\\/", start);
        if (end == platform::Path::npos) end = relative.size();
        if (IsSkippedDirectoryEntry(relative.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

void ChangeApplier::AddFolder(const platform::Path& fullPath) {
    if (IsHiddenFromTree(fullPath) || g_dirTree.LookupItemQuietly(fullPath)) return;
    const platform::Path parentFolder = ParentFolder(fullPath);
    // Without its parent's item the folder arrives with the parent's own scan.
    HTREEITEM parentItem = g_dirTree.LookupItemQuietly(parentFolder);
    if (!parentItem) return;
    UiThreadMailbox().KillTimer(kTimerRepaint);
    ScanQueue queue;
    g_dirTree.AddFolderEntry(parentFolder, LastComponent(fullPath), parentItem, &queue);
    g_dirTree.DrainScanQueue(&queue);
    UiThreadMailbox().StartTimer(kTimerRepaint, kRepaintDelayMs);
}

void ChangeApplier::OnAdded(const platform::Path& fullPath) {
    if (IsDirectory(fullPath))
        AddFolder(fullPath);
    else
        AddListRow(fullPath);
}

void ChangeApplier::OnRemoved(const platform::Path& fullPath) {
    g_dirTree.DeleteFolderItem(fullPath);
    RemoveListRow(fullPath);
}

void ChangeApplier::OnModified(const platform::Path& fullPath) {
    while (IsCommandBusy()) {
        if (WaitForSingleObject(stop_, kCommandBusyPollMs) == WAIT_OBJECT_0) return;
    }
    UpdateListRow(fullPath, IsDirectory(fullPath));
}

void ChangeApplier::OnRenamedOldName(const platform::Path& fullPath) {
    pendingOldName_ = fullPath;
    hasPendingOldName_ = true;
    UiThreadMailbox().StartTimer(kTimerFreeSpace, kFreeSpaceAfterOldNameMs);
}

void ChangeApplier::OnRenamedNewName(const platform::Path& fullPath) {
    const platform::Path oldPath = hasPendingOldName_ ? pendingOldName_ : platform::Path();
    const bool paired = hasPendingOldName_;
    hasPendingOldName_ = false;
    // The program's own files (the layout file put in place when a window
    // closes) are no news to the user and must not replace a command's text.
    if (!IsHiddenListName(LastComponent(fullPath))) ShowStatus(RenameStatusText(oldPath, fullPath));
    if (!paired) {
        OnAdded(fullPath);
    } else {
        if (IsDirectory(fullPath)) RenameFolder(oldPath, fullPath);
        RenameListRow(oldPath, fullPath);
    }
    UiThreadMailbox().StartTimer(kTimerFreeSpace, kFreeSpaceAfterNewNameMs);
}

void ChangeApplier::RenameFolder(const platform::Path& oldPath, const platform::Path& newPath) {
    if (IsHiddenFromTree(newPath) || !SameTreePath(ParentFolder(oldPath), ParentFolder(newPath))) {
        // Moved elsewhere or out of sight: the old item cannot simply be relabelled.
        g_dirTree.DeleteFolderItem(oldPath);
        AddFolder(newPath);
        return;
    }
    switch (g_dirTree.RenameFolderItem(oldPath, newPath)) {
    case CDirTree::RenameResult::kFailed:
        UiThreadMailbox().Run(
            [] { MessageBoxW(g_explorer.mainWindow, kRebaseFailedText, kInternalErrorCaption, MB_OK); });
        break;
    case CDirTree::RenameResult::kNoItem:
        // Its old name began with a dot.
        AddFolder(newPath);
        break;
    case CDirTree::RenameResult::kRenamed: break;
    }
}

void ChangeApplier::ShowStatus(const std::u16string& text) const {
    UiThreadMailbox().Run([&] {
        if (g_explorer.statusBar)
            SendMessageW(g_explorer.statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(platform::W(text)));
    });
}

// The change buffer, as large as the system will give.
struct ChangeBuffer {
    ChangeBuffer() {
        for (DWORD size = kWatcherBufferBytes;; size -= kBufferStepBytes) {
            words.reset(new (std::nothrow) DWORD[size / sizeof(DWORD)]);
            if (words) {
                bytes = size;
                break;
            }
            if (size <= kBufferStepBytes) break;
        }
    }
    unsigned char* data() const { return reinterpret_cast<unsigned char*>(words.get()); }
    // DWORD units: the system writes the records DWORD-aligned.
    std::unique_ptr<DWORD[]> words;
    DWORD bytes = 0;
};

// Shared by the starting thread and the watcher, which may still set `armed`
// after the starter has stopped waiting for it.
struct WatcherStart {
    platform::Path root;
    HANDLE stop = nullptr;
    // Set once the first wait is armed: changes from then on are reported.
    KernelHandle armed;
};

// Runs a rescan on the watcher's thread once no other rescan runs. After
// arming: folders that changed between an earlier rescan and the arming would
// otherwise stay unseen, and Wine follows an existing subfolder only once it
// is opened after the watch began, which the breadth-first scan does. After
// an overflow: the lost records' changes are found on the disk instead.
void RescanWhenFree(HANDLE stop) {
    while (!g_dirTree.ClaimRescan()) {
        if (WaitForSingleObject(stop, kCommandBusyPollMs) == WAIT_OBJECT_0) return;
    }
    g_dirTree.RunClaimedRescan();
}

// False when the watch ended: stopped, or the wait failed.
bool WaitForChanges(HANDLE directory, const ChangeBuffer& buffer, HANDLE stop, HANDLE ready, HANDLE armed,
                    bool* firstWait, DWORD* got) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = ready;
    ResetEvent(ready);
    if (!ReadDirectoryChangesW(directory, buffer.data(), buffer.bytes, TRUE, kWatchFilter, nullptr, &overlapped,
                               nullptr))
        return false;
    SetEvent(armed);
    if (*firstWait) {
        *firstWait = false;
        RescanWhenFree(stop);
    }
    const HANDLE waits[2] = {ready, stop};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIo(directory);
        DWORD ignored = 0;
        GetOverlappedResult(directory, &overlapped, &ignored, TRUE);
        return false;
    }
    if (GetOverlappedResult(directory, &overlapped, got, FALSE)) return true;
    // The system's own buffer overflowed: the records are lost, not the watch.
    *got = 0;
    return GetLastError() == ERROR_NOTIFY_ENUM_DIR;
}

DWORD WatcherMain(const WatcherStart* start) {
    KernelHandle directory(CreateFileW(platform::W(start->root), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    KernelHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ChangeBuffer buffer;
    if (!directory || !ready || !buffer.words) {
        SetEvent(start->armed.get());
        return 0;
    }
    ChangeApplier applier(start->root, start->stop);
    bool firstWait = true;
    for (;;) {
        DWORD got = 0;
        if (!WaitForChanges(directory.get(), buffer, start->stop, ready.get(), start->armed.get(), &firstWait, &got)) {
            SetEvent(start->armed.get());
            return 0;
        }
        if (got == 0)
            RescanWhenFree(start->stop);
        else
            applier.ApplyBatch(buffer.data(), got);
        if (WaitForSingleObject(start->stop, kWatcherPauseMs) == WAIT_OBJECT_0) return 0;
    }
}

}  // namespace

bool StartRescanThread() {
    if (!g_dirTree.ClaimRescan()) return false;
    const KernelHandle thread = StartThread(
        [] {
            g_dirTree.RunClaimedRescan();
            return DWORD{0};
        },
        {kThreadStackBytes});
    if (!thread) g_dirTree.AbandonRescan();
    return static_cast<bool>(thread);
}

bool StartWatcherThread() {
    if (g_watcher.thread) return false;
    platform::Path root;
    if (!CurrentFolderFor(g_dirTree.RootPath(), &root)) return false;
    g_watcher.stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!g_watcher.stop) return false;
    auto start = std::make_shared<WatcherStart>();
    start->root = root;
    start->stop = g_watcher.stop.get();
    start->armed.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!start->armed) return false;
    g_watcher.thread = StartThread([start] { return WatcherMain(start.get()); }, {kThreadStackBytes});
    if (!g_watcher.thread) {
        g_watcher.stop.reset();
        return false;
    }
    // Until the watch is armed, changes go unreported; the thread reaches that
    // point without needing the UI thread.
    const HANDLE waits[2] = {start->armed.get(), g_watcher.thread.get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return WaitForSingleObject(g_watcher.thread.get(), 0) == WAIT_TIMEOUT;
}

void StopWatcherThread() {
    if (!g_watcher.thread) return;
    SetEvent(g_watcher.stop.get());
    WaitServingMessages(g_watcher.thread.get());
    g_watcher.thread.reset();
    g_watcher.stop.reset();
}

bool IsInCurrentFolder(const platform::Path& path) {
    bool inside = false;
    UiThreadMailbox().Run([&] { inside = IsInCurrentFolder(path, g_explorer.currentFolder); });
    return inside;
}

void ScheduleListRefresh(const platform::Path& path) {
    UiThreadMailbox().Run([&] { ScheduleListRefreshHere(path); });
}
