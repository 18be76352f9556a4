/*
 * Tests the parsing of FAT and exFAT boot sectors against hand-built 512-byte sectors, covering
 * the figures they yield, the refusal cases, and the rule that a refused sector leaves the outputs
 * untouched. It also tests the lookup of the deepest mount holding a path in mountinfo text, and
 * the folder-drive figures and serial parsing credited to Wine.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cli/BootSector.h"
#include "cli/MountTable.h"
#include "cli/WineFigures.h"

namespace {

void Put16(uint8_t* p, uint32_t v) {
    // Little-endian, as boot-sector fields are stored.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Sector {
    uint8_t bytes[512] = {};
    Sector() {
        // 0x55 0xAA in the last two bytes is the boot signature. Each Sector starts with it and
        // all other bytes zero.
        bytes[510] = 0x55;
        bytes[511] = 0xAA;
    }
};

// A 16 GB stick as Windows formats it with FAT32: 32 reserved sectors, two
// FATs of 15 259 sectors, 8 sectors a cluster.
Sector Fat32Stick() {
    Sector s;
    std::memcpy(s.bytes + 3, "MSDOS5.0", 8);
    Put16(s.bytes + 11, 512);
    s.bytes[13] = 8;
    Put16(s.bytes + 14, 32);
    s.bytes[16] = 2;
    // The 32-bit total sector count and the 32-bit FAT size.
    Put32(s.bytes + 32, 31252480);
    Put32(s.bytes + 36, 30519);
    s.bytes[66] = 0x29;
    Put32(s.bytes + 67, 0x5A3C0E21);
    std::memcpy(s.bytes + 82, "FAT32   ", 8);
    return s;
}

// A 64 MB FAT16 volume: 4 sectors a cluster, 512 root entries.
Sector Fat16Volume() {
    Sector s;
    Put16(s.bytes + 11, 512);
    s.bytes[13] = 4;
    Put16(s.bytes + 14, 4);
    s.bytes[16] = 2;
    Put16(s.bytes + 17, 512);
    // A zero 16-bit sector count leaves the 32-bit count at offset 32 in force. 512 root entries
    // of 32 bytes fill 32 sectors, the 32 subtracted in the FAT16 sum below.
    Put16(s.bytes + 19, 0);
    Put32(s.bytes + 32, 131072);
    Put16(s.bytes + 22, 128);
    s.bytes[38] = 0x29;
    Put32(s.bytes + 39, 0x0BADF00D);
    return s;
}

// A 64 GB exFAT stick: 512-byte sectors, 256 a cluster (128 KiB).
Sector ExFatStick() {
    Sector s;
    std::memcpy(s.bytes + 3, "EXFAT   ", 8);
    Put32(s.bytes + 92, 488192);
    Put32(s.bytes + 100, 0xC0FFEE42);
    // Powers of two: 2^9 = 512-byte sectors and 2^8 = 256 sectors per cluster.
    s.bytes[108] = 9;
    s.bytes[109] = 8;
    return s;
}

TEST(BootSectorTest, ReadsTheFiguresWindowsReportsFromEachKind) {
    struct Case {
        const char* what;
        Sector sector;
        BootSectorKind kind;
        uint32_t serial, sectorsPerCluster, clusters;
    };
    // FAT32: (31252480 - 32 - 2 * 30519) / 8 data clusters.
    // FAT16: (131072 - 4 - 2 * 128 - 32) / 4.
    const Case cases[] = {
        {"FAT32", Fat32Stick(), BootSectorKind::kFat32, 0x5A3C0E21, 8, 3898926},
        {"FAT16", Fat16Volume(), BootSectorKind::kFat16, 0x0BADF00D, 4, 32695},
        {"exFAT", ExFatStick(), BootSectorKind::kExFat, 0xC0FFEE42, 256, 488192},
    };
    for (const Case& c : cases) {
        platform::VolumeFacts facts;
        BootSectorKind kind = BootSectorKind::kUnknown;
        ASSERT_TRUE(ParseBootSector(c.sector.bytes, sizeof c.sector.bytes, &facts, &kind)) << c.what;
        EXPECT_EQ(c.kind, kind) << c.what;
        EXPECT_EQ(c.serial, facts.serialNumber) << c.what;
        EXPECT_EQ(c.sectorsPerCluster, facts.sectorsPerCluster) << c.what;
        EXPECT_EQ(c.clusters, facts.totalClusters) << c.what;
    }
}

TEST(BootSectorTest, RefusesWhatIsNoFatOrExFatBootSector) {
    struct Case {
        const char* what;
        Sector sector;
    };
    Case cases[] = {
        {"no boot signature", Fat32Stick()},
        {"3-sector clusters", Fat32Stick()},
        {"no FAT", Fat32Stick()},
        {"FATs larger than the volume", Fat16Volume()},
        {"exFAT with 64 KiB sectors", ExFatStick()},
        {"exFAT without clusters", ExFatStick()},
        {"all zero but the signature", Sector()},
    };
    // Each case gets exactly one change after it is built, in the same order as the list.
    cases[0].sector.bytes[511] = 0;
    cases[1].sector.bytes[13] = 3;
    cases[2].sector.bytes[16] = 0;
    // Two FATs of 65535 sectors would need 131070 sectors, leaving no room for the 4 reserved and
    // 32 root sectors within 131072.
    Put16(cases[3].sector.bytes + 22, 0xFFFF);
    cases[4].sector.bytes[108] = 16;
    Put32(cases[5].sector.bytes + 92, 0);
    for (const Case& c : cases) {
        platform::VolumeFacts facts;
        // 77 and kFat32 are sentinels: a refusal must reset kind to kUnknown but leave every
        // figure as it was.
        facts.serialNumber = 77;
        BootSectorKind kind = BootSectorKind::kFat32;
        EXPECT_FALSE(ParseBootSector(c.sector.bytes, sizeof c.sector.bytes, &facts, &kind)) << c.what;
        EXPECT_EQ(BootSectorKind::kUnknown, kind) << c.what;
        EXPECT_EQ(77u, facts.serialNumber) << c.what << ": the figures must stay untouched";
    }
    const Sector whole = Fat32Stick();
    platform::VolumeFacts facts;
    BootSectorKind kind;
    // A buffer one byte short of a sector is refused even though its content is valid.
    EXPECT_FALSE(ParseBootSector(whole.bytes, 511, &facts, &kind)) << "a short read";
}

TEST(BootSectorTest, SerialIsZeroWithoutAnExtendedBootRecord) {
    Sector s = Fat16Volume();
    // Offset 38 holds the FAT16 extended boot signature; without 0x29 there, the serial comes back
    // as 0.
    s.bytes[38] = 0;
    platform::VolumeFacts facts;
    BootSectorKind kind;
    ASSERT_TRUE(ParseBootSector(s.bytes, sizeof s.bytes, &facts, &kind));
    EXPECT_EQ(0u, facts.serialNumber);
}

TEST(MountTableTest, FindsTheDeepestMountHoldingThePath) {
    // The space in "MY STICK" is written as the octal escape \040, and a matched mount point must
    // show it decoded.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:35 / /media rw - tmpfs tmpfs rw\n"
        "41 40 8:17 / /media/user/MY\\040STICK rw,nosuid shared:9 - vfat /dev/sdb1 rw,fmask=0022\n"
        "42 40 8:33 / /media/user/MY rw - exfat /dev/sdc1 rw\n";
    struct Case {
        const char* path;
        const char* mountPoint;
        const char* type;
        const char* source;
    };
    const Case cases[] = {
        {"/media/user/MY STICK/Photos", "/media/user/MY STICK", "vfat", "/dev/sdb1"},
        {"/media/user/MY STICK", "/media/user/MY STICK", "vfat", "/dev/sdb1"},
        {"/media/user/MY", "/media/user/MY", "exfat", "/dev/sdc1"},
        {"/media/user/MYSELF", "/media", "tmpfs", "tmpfs"},
        {"/home/user", "/", "ext4", "/dev/sda1"},
    };
    for (const Case& c : cases) {
        MountEntry found;
        ASSERT_TRUE(FindMount(mountinfo, c.path, &found)) << c.path;
        EXPECT_EQ(c.mountPoint, found.mountPoint) << c.path;
        EXPECT_EQ(c.type, found.fsType) << c.path;
        EXPECT_EQ(c.source, found.source) << c.path;
    }
    MountEntry none;
    EXPECT_FALSE(FindMount("garbage line\n", "/home", &none));
}

TEST(WineFiguresTest, AnswersAsWineDoesForAFolderDrive) {
    const WineFigures ext4 = WineFolderFigures(4096, 66053021);
    EXPECT_EQ(8u, ext4.sectorsPerCluster);
    EXPECT_EQ(66053021u, ext4.totalClusters);
    const WineFigures small = WineFolderFigures(1024, 1000);
    EXPECT_EQ(8u, small.sectorsPerCluster);
    // 1000 blocks of 1024 bytes make 1,024,000 bytes, which is 250 clusters of 4096 bytes (8
    // sectors of 512).
    EXPECT_EQ(250u, small.totalClusters);
    const WineFigures cd = WineFolderFigures(2048, 1000);
    EXPECT_EQ(1u, cd.sectorsPerCluster);
    // With 2048-byte blocks the expected cluster is a single sector, and the block count passes
    // through unchanged.
    EXPECT_EQ(1000u, cd.totalClusters);

    uint32_t serial = 0;
    EXPECT_TRUE(ParseWineSerial("1234ABCD\n", &serial));
    EXPECT_EQ(0x1234ABCDu, serial);
    EXPECT_TRUE(ParseWineSerial("1234-ABCD", &serial)) << "the parse stops at the dash";
    // Hex parsing stops at the dash, so only 0x1234 is read, yet the call still reports success.
    EXPECT_EQ(0x1234u, serial);
    EXPECT_FALSE(ParseWineSerial("", &serial));
}

}  // namespace
