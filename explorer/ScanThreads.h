// The two background threads that keep the explorer window in step with the
// drive: the rescan thread builds (or brings up to date) the folder tree, the
// watcher applies the drive's change records to the tree and schedules the
// file list's refreshes. Both reach the windows only through the UI thread's
// mailbox, and hold no lock meanwhile.
#pragma once
#include <windows.h>

#include "platform/FileSystem.h"
#include "win/MainTimers.h"

constexpr UINT kRepaintDelayMs = 300;
constexpr UINT kFreeSpaceAfterOldNameMs = 1200;
constexpr UINT kFreeSpaceAfterNewNameMs = 1400;
constexpr DWORD kWatcherPauseMs = 250;
constexpr DWORD kWatcherBufferBytes = 409600;

// Runs g_dirTree.Rescan on a thread of its own; false when a rescan already
// runs (it covers this request's changes too) or the thread cannot start.
bool StartRescanThread();

// Watches g_dirTree's root, whole subtree included, until StopWatcherThread;
// returns once the watch is armed. Right after arming, the watcher runs one
// rescan of its own (after any rescan already running), so that no change
// made before the watch began is missed. False when a watcher already runs
// or the thread cannot start.
bool StartWatcherThread();
// Ends the watcher and waits for it, serving the calling thread's messages
// meanwhile (the watcher may be waiting for the UI thread).
void StopWatcherThread();

// Whether `path` lies directly in the current folder. Any thread.
bool IsInCurrentFolder(const platform::Path& path);
// Restarts the list's refresh timer when `path` lies in the current folder:
// 1000 ms, but 20 ms on every tenth such call. Any thread.
void ScheduleListRefresh(const platform::Path& path);
