// The units of work of the encryption and decryption jobs.
#pragma once
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

constexpr uint64_t kSizeNotSeen = ~uint64_t{0};

struct EncryptWorkItem {
    platform::Path source;
    platform::Path destination;  // the source itself, or the scrambled name beside it
    std::u16string name;         // the stored name for the container header
    bool enabled = true;
    bool removeSource = false;
    // The source's size as the plan's walk read it, for the progress over
    // the whole command; kSizeNotSeen when the job is to look.
    uint64_t sizeSeen = kSizeNotSeen;
    // Taken from the source by the job.
    uint32_t attributes = 0;
    platform::FileTimes times;
    // Set by the job once the container is complete in its place.
    bool done = false;
};

struct DecryptWorkItem {
    platform::Path source;       // the container
    platform::Path destination;  // the plain file to create
    bool removeSource = false;   // remove the container once its plain file is complete
    uint32_t attributes = 0;     // taken from the container by the job
};

// The size a plan saw for an item's source; the decryption plans leave it
// to the job.
inline uint64_t SizeSeen(const EncryptWorkItem& item) { return item.sizeSeen; }
inline uint64_t SizeSeen(const DecryptWorkItem&) { return kSizeNotSeen; }

// Paths are kept whole: the commands refuse over-long paths beforehand, and a
// cut path would name another file.
EncryptWorkItem MakeEncryptWorkItem(bool removeSource, const platform::Path& source, const platform::Path& destination,
                                    const std::u16string& name);
DecryptWorkItem MakeDecryptWorkItem(bool removeSource, const platform::Path& source, const platform::Path& destination);

// Whether two paths name one file: without regard to case on Windows; on
// POSIX the same text, or two names that reach one existing file (a FAT
// drive's letter-case spellings).
bool SamePath(const platform::Path& a, const platform::Path& b);
// One spelling for the paths SamePath calls equal by their text, for the
// sets a command keeps of the paths it has planned.
platform::Path PathKey(const platform::Path& path);
