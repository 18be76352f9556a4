// The watcher threads of opened containers: each waits for the application
// its copy was handed to, enciphers a changed copy back into the container
// and removes the copy.
#pragma once
#include <functional>
#include <memory>

#include "commands/TempCopies.h"

// Owned by the watcher it is handed to.
struct WatchRecord {
    TempCopy copy;
    // What the window does around the watch, each run on the UI thread through
    // its mailbox: before the application starts (the watcher waits for it),
    // and after a changed copy went back into its container.
    std::function<void()> beforeLaunch;
    std::function<void()> afterEncryptBack;
};

using WatcherBody = void (*)(WatchRecord* record);

// The copy through the "open" verb.
void WatchShellOpen(WatchRecord* record);
// The copy through the application the user chooses.
void WatchOpenWith(WatchRecord* record);

// Runs `watcher` on a thread of its own, which takes the record. False when
// no thread can be started; the record is then the caller's again.
bool StartWatcher(WatcherBody watcher, std::unique_ptr<WatchRecord>* record);
// Watchers started and not yet ended.
int RunningWatchers();

// Enciphers the copy into its container (the copy stays). False when the job
// was cancelled or the container was not replaced.
bool EncryptCopyBack(const TempCopy& copy);
