// CRC-32 as IEEE 802.3 and zlib define it (reflected polynomial 0xEDB88320).
#pragma once
#include <cstddef>
#include <cstdint>

// Continues a running CRC; start with crc = 0.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t Crc32(const void* data, size_t length) { return Crc32Update(0, data, length); }
