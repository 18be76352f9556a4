// The watcher threads of opened containers: each waits for the application
// its copy was handed to, enciphers a changed copy back into the container
// and removes the copy. A copy whose application cannot be waited for (the
// shell handed it to one already running, a launcher ended at once) is
// followed through its folder instead: each save goes back into the
// container until the application lets the copy go or the program ends.
#pragma once
#include <memory>

#include "commands/TempCopies.h"

// Owned by the watcher it is handed to.
struct WatchRecord {
    TempCopy copy;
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
// At the program's end: each watcher puts a changed copy back, removes its
// copy unless an application still has it open (that one stays with its
// record and is offered at the next start), and ends. Returns once all have.
void EndWatchers();

// Enciphers the copy into its container (the copy stays). False when the job
// was cancelled or the container was not replaced.
bool EncryptCopyBack(const TempCopy& copy);
