/*
 * Reads the volume serial, the sectors per cluster and the data-area cluster count out of a
 * 512-byte boot sector. ParseBootSector checks the two closing marker bytes, then tells exFAT from
 * FAT by the eight-byte name at offset 3 and hands the sector to ParseExFat or ParseFat. Those
 * check the fields for sanity before filling a local VolumeFacts, and the caller's facts are
 * written only when that succeeds.
 */
#include "cli/BootSector.h"

#include <cstring>

#include "crypto/ByteOrder.h"

namespace {

// Combines two bytes little-endian, one by one, so fields at odd offsets such as 11 or 17 need no
// alignment.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

bool ParseExFat(const uint8_t* s, platform::VolumeFacts* facts) {
    // exFAT stores sizes as powers of two: a bytes shift of 9 means 512-byte sectors, and the
    // cluster limit 25 - 9 = 16 then allows 2^16 sectors of 512 bytes, which is 32 MiB.
    const uint8_t bytesShift = s[108];
    const uint8_t clusterShift = s[109];
    // The format allows 512..4096-byte sectors and clusters up to 32 MiB.
    if (bytesShift < 9 || bytesShift > 12 || clusterShift > 25 - bytesShift) return false;
    const uint32_t clusters = GetLe32(s + 92);
    if (clusters == 0) return false;
    facts->serialNumber = GetLe32(s + 100);
    facts->sectorsPerCluster = 1u << clusterShift;
    facts->totalClusters = clusters;
    return true;
}

bool ParseFat(const uint8_t* s, platform::VolumeFacts* facts, BootSectorKind* kind) {
    const uint32_t bytesPerSector = Le16(s + 11);
    const uint32_t sectorsPerCluster = s[13];
    const uint32_t reserved = Le16(s + 14);
    const uint32_t fats = s[16];
    const uint32_t rootEntries = Le16(s + 17);
    const uint32_t total16 = Le16(s + 19);
    const uint32_t fatSize16 = Le16(s + 22);
    const uint32_t total32 = GetLe32(s + 32);
    if (bytesPerSector < 512 || bytesPerSector > 4096 || !IsPowerOfTwo(bytesPerSector)) return false;
    if (!IsPowerOfTwo(sectorsPerCluster) || sectorsPerCluster > 128) return false;
    if (reserved == 0 || fats == 0) return false;

    const bool fat32Layout = fatSize16 == 0;
    const uint32_t fatSize = fat32Layout ? GetLe32(s + 36) : fatSize16;
    const uint32_t totalSectors = total16 != 0 ? total16 : total32;
    if (fatSize == 0 || totalSectors == 0) return false;
    // Example: 224 root entries of 32 bytes are 7168 bytes, which round up to 14 sectors of 512.
    const uint64_t rootSectors = (uint64_t{rootEntries} * 32 + bytesPerSector - 1) / bytesPerSector;
    const uint64_t metaSectors = reserved + uint64_t{fats} * fatSize + rootSectors;
    if (metaSectors >= totalSectors) return false;
    // Worked example: 2880 sectors, 1 reserved, 2 FATs of 9 sectors and 14 root sectors leave 2847
    // sectors; at one sector per cluster that is 2847 clusters, so the kind below is FAT12.
    const uint32_t clusters = static_cast<uint32_t>((totalSectors - metaSectors) / sectorsPerCluster);
    if (clusters == 0) return false;

    // The cluster count, not the label in the boot sector, decides the FAT
    // type; the serial sits behind the extended BPB of the layout in use.
    *kind = clusters < 4085    ? BootSectorKind::kFat12
            : clusters < 65525 ? BootSectorKind::kFat16
                               : BootSectorKind::kFat32;
    // The extended BPB starts at offset 64 on the FAT32 layout and at 36 otherwise; without one of
    // the two accepted signature bytes the serial is reported as 0.
    const size_t ext = fat32Layout ? 64 : 36;
    const uint8_t signature = s[ext + 2];
    facts->serialNumber = (signature == 0x29 || signature == 0x28) ? GetLe32(s + ext + 3) : 0;
    facts->sectorsPerCluster = sectorsPerCluster;
    facts->totalClusters = clusters;
    return true;
}

}  // namespace

bool ParseBootSector(const uint8_t* sector, size_t length, platform::VolumeFacts* facts, BootSectorKind* kind) {
    *kind = BootSectorKind::kUnknown;
    if (length < kBootSectorBytes || sector[510] != 0x55 || sector[511] != 0xAA) return false;
    platform::VolumeFacts found;
    if (std::memcmp(sector + 3, "EXFAT   ", 8) == 0) {
        if (!ParseExFat(sector, &found)) return false;
        *kind = BootSectorKind::kExFat;
    } else {
        BootSectorKind fatKind = BootSectorKind::kUnknown;
        if (!ParseFat(sector, &found, &fatKind)) return false;
        *kind = fatKind;
    }
    *facts = found;
    return true;
}

const char* BootSectorKindName(BootSectorKind kind) {
    switch (kind) {
    case BootSectorKind::kFat12: return "FAT12";
    case BootSectorKind::kFat16: return "FAT16";
    case BootSectorKind::kFat32: return "FAT32";
    case BootSectorKind::kExFat: return "exFAT";
    case BootSectorKind::kUnknown: break;
    }
    return "unknown";
}
