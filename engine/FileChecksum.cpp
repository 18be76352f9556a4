/*
 * Builds a fingerprint of a file by reading it in chunks into a CRC-32, together with its size and
 * last-write time. FingerprintsDiffer compares two such fingerprints and treats any unreadable one
 * as changed. FileChecksum returns just the CRC.
 */
#include "engine/FileChecksum.h"

#include <vector>

#include "crypto/Crc32.h"

namespace {

// 1 MiB, that is 1,048,576 bytes.
constexpr size_t kChunkBytes = 1u << 20;

}  // namespace

FileFingerprint TakeFingerprint(const platform::Path& path) {
    FileFingerprint print;
    platform::File file;
    platform::FileTimes times;
    // Any failure to open the file or read its size or times returns with read still false.
    if (!file.OpenRead(path) || !file.Size(&print.size) || !file.GetTimes(&times)) return print;
    print.lastWrite = times.lastWrite;
    std::vector<uint8_t> chunk(kChunkBytes);
    uint64_t total = 0;
    for (;;) {
        size_t got = 0;
        // A read error midway leaves read false, so the partial CRC counts as changed.
        if (!file.Read(chunk.data(), chunk.size(), &got)) return print;
        if (got == 0) break;
        print.crc = Crc32Update(print.crc, chunk.data(), got);
        total += got;
    }
    // A file that grew or shrank while it was read was being written.
    print.read = total == print.size;
    return print;
}

bool FingerprintsDiffer(const FileFingerprint& before, const FileFingerprint& after) {
    if (!before.read || !after.read) return true;
    return before.crc != after.crc || before.size != after.size || before.lastWrite != after.lastWrite;
}

uint32_t FileChecksum(const platform::Path& path) {
    const FileFingerprint print = TakeFingerprint(path);
    // A file that cannot be read also gives 0, the same value as a file whose CRC is 0.
    return print.read ? print.crc : 0;
}
