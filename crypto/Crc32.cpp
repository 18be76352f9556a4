#include "crypto/Crc32.h"

namespace {

struct CrcTable {
    uint32_t t[256];

    CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
    }
};

const uint32_t* Table() {
    static const CrcTable table;
    return table.t;
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length) {
    if (!data || length == 0) return crc;
    const uint32_t* t = Table();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The stored value is the finished CRC; undoing the final xor resumes the register.
    uint32_t c = ~crc;
    while (length--) c = t[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}
