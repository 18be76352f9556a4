/*
 * Derives Wine's cluster figures and serial from values read elsewhere; nothing here touches a
 * file.
 */
#include "cli/WineFigures.h"

WineFigures WineFolderFigures(uint64_t blockBytes, uint64_t blocks) {
    WineFigures figures;
    // 4096-byte blocks, 1,000,000 of them: 4096 × 1,000,000 / 4096 gives 1,000,000 clusters at 8
    // sectors each.
    const uint64_t clusterBytes = blockBytes == 2048 ? 2048 : 4096;
    figures.sectorsPerCluster = blockBytes == 2048 ? 1 : 8;
    // Windows takes the low half of the count.
    figures.totalClusters = static_cast<uint32_t>(blockBytes * blocks / clusterBytes);
    return figures;
}

size_t LeadingHexDigits(const std::string& text, uint32_t* value) {
    uint32_t n = 0;
    size_t digits = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // Each digit shifts the earlier ones up four bits, so past eight digits the first ones
        // fall out: "123456789" gives 0x23456789.
        n = (n << 4) | static_cast<uint32_t>(d);
        ++digits;
    }
    *value = n;
    return digits;
}

bool ParseWineSerial(const std::string& text, uint32_t* serial) {
    uint32_t n = 0;
    if (LeadingHexDigits(text, &n) == 0) return false;
    *serial = n;
    return true;
}
