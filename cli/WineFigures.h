// The figures Wine reports for a drive letter mapped to a plain folder: its
// volume serial from the folder's ".windows-serial" file, and a cluster
// geometry derived from the host file system's block size and count.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct WineFigures {
    uint32_t sectorsPerCluster = 0;
    uint32_t totalClusters = 0;
};

// Wine always answers 512-byte sectors and 8 of them per cluster, except for
// 2048-byte blocks, which it takes for a CD: one 2048-byte sector a cluster.
WineFigures WineFolderFigures(uint64_t blockBytes, uint64_t blocks);

// Hexadecimal digits up to the first other character, as Wine reads the file.
// The hexadecimal digits at the start of `text` as a number (the low 32 bits
// of it); returns how many there were.
size_t LeadingHexDigits(const std::string& text, uint32_t* value);

bool ParseWineSerial(const std::string& text, uint32_t* serial);
