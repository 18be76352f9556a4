// The decrypted copies of opened containers in the program's temporary
// folder. Each opening gets a folder of its own, so two containers with the
// same stored name never share a copy, while the application still sees the
// stored name. Beside each folder lies a record naming the container; it is
// written before the copy exists and removed only after the copy is gone, so
// a copy left by a crash is always found again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/OpenedCopyRecord.h"
#include "platform/Capacities.h"
#include "platform/FileSystem.h"

struct TempCopy {
    platform::Path record;     // <work folder>Opened-xxxxxxxx.rec
    platform::Path folder;     // <work folder>Opened-xxxxxxxx\ (ends in a separator)
    platform::Path copy;       // folder + the stored name
    platform::Path container;  // where the copy is enciphered back to
};

// Windows' own limit for the paths handed to the shell and the application.
constexpr size_t kTempCopyPathUnits = capacity::kPathUnits;

enum class PrepareResult {
    kReady,
    kNameUnusable,  // the stored name is not a plain file name
    kPathTooLong,   // the copy's path would not fit in kTempCopyPathUnits - 1 units
    kFailed,        // the record or the folder could not be made
};

// Reserves a unique folder for the copy of `container` and writes its record
// (key id and drive root of the logged-in vault). Nothing is decrypted yet.
PrepareResult PrepareTempCopy(const platform::Path& container, const std::u16string& storedName, TempCopy* out);

// Wipes every file in the copy's folder (what the application saved beside
// the copy as well), removes the folder and then the record. False when
// something could not be removed, as when an application still holds the
// copy: the record then stays, and the next start offers the copy again.
bool RemoveTempCopy(const TempCopy& copy);

// The copies that an earlier run of the vault `keyId` left behind, with
// their containers rebased onto `root`. Records of other vaults are left
// alone; records that cannot be read are skipped.
std::vector<TempCopy> FindLeftTempCopies(uint32_t keyId, const platform::Path& root);
