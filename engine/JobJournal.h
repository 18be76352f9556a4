// While a job's work file in the temporary folder is the only complete copy
// of a file of the drive, a note beside it says where that file belongs, so
// that a run cut short (a crash, a kill, a power cut) is mended at the next
// start instead of leaving the user's file in a folder nobody looks at.
#pragma once
#include <string>
#include <vector>

#include "platform/FileSystem.h"

struct JobJournal {
    enum class Kind { kEncrypt, kDecrypt, kSeal };
    Kind kind = Kind::kEncrypt;
    // Encryption: the plain file and the container's place on the drive.
    // Decryption: the container's place on the drive and the plain file.
    // Sealing: the work file holds the plain bytes of a file written through
    // the mount; the file as the mount shows it (folder and stored name) and
    // the container's place on the drive.
    platform::Path source;
    platform::Path destination;
    // Sealing only: the vault whose key the container takes, and the mount
    // that may still be writing the work file.
    uint32_t keyId = 0;
    uint32_t processId = 0;
};

// The note of `workFile`: its path with ".job" added.
platform::Path JournalPathOf(const platform::Path& workFile);
// Written and flushed before the step that makes the work file the only copy.
bool WriteJobJournal(const platform::Path& workFile, const JobJournal& journal);
bool ReadJobJournal(const platform::Path& workFile, JobJournal* journal);
void RemoveJobJournal(const platform::Path& workFile);

// The work file is the only copy of a file that cannot go back to the drive:
// it moves to a kept copy's name that no later job reuses, and its note goes
// once it is there. Where it cannot move it stays, note and all, for the next
// start to find before a later job writes over it. Returns where it is.
platform::Path KeepWorkFile(const platform::Path& workFile);

// Puts back on the drive what interrupted jobs left in the work folder,
// encrypts into place what an interrupted mount was writing (the vault must
// be logged in for that; otherwise it waits),
// removes work files that are no longer needed, and returns what the user
// must be told: each file put back, each that could not be, and each kept
// copy still waiting in the work folder. A file that belongs on another drive
// than `driveRoot` is kept for the user: the next job would reuse its work file.
std::vector<std::u16string> RecoverInterruptedJobs(const platform::Path& driveRoot);
