// How long the drive's paths may be, in UTF-16 units with the terminator, as
// the window sees them; and the messages that refuse a
// file whose path would not fit. A cut path would name another file, so the
// file is refused instead.
#pragma once
#include <cstddef>
#include <string>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

// Work item sources hold 279 units, destinations 259.
constexpr size_t kSourcePathUnits = capacity::kLongPathUnits;
constexpr size_t kDestinationPathUnits = capacity::kPathUnits;
// A container's folder leaves room for the scrambled name, 24 digits and ".vxx".
constexpr size_t kScrambledNameRoom = 18;

// Refuses the file `name`, which cannot be encrypted.
void ReportEncryptTooLong(const std::u16string& name);
// Refuses the file at `path`, which cannot be decrypted.
void ReportDecryptTooLong(const platform::Path& path);
