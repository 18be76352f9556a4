// What tells whether an application changed an opened file: its CRC-32, its
// size and its last-write time.
#pragma once
#include <cstdint>

#include "platform/FileSystem.h"

struct FileFingerprint {
    // False when the file could not be read to its end: nothing can then be
    // said about it, and it counts as changed.
    bool read = false;
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
};

// Reads the file a chunk at a time: a 32-bit process cannot map a file of a
// few gigabytes whole, and a checksum of nothing would hide the user's edit.
FileFingerprint TakeFingerprint(const platform::Path& path);

// Whether the file may hold something the other fingerprint does not
// describe; true whenever either could not be read.
bool FingerprintsDiffer(const FileFingerprint& before, const FileFingerprint& after);

// CRC-32 of the file's whole content (zlib's); 0 when it cannot be read.
uint32_t FileChecksum(const platform::Path& path);
