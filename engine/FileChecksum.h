// The checksum that tells whether an application changed an opened file.
#pragma once
#include <cstdint>

#include "platform/FileSystem.h"

// CRC-32 of the file's whole content, read through a read-only mapping. 0
// when the file cannot be opened or mapped, is empty, or is 4 GB or larger.
uint32_t FileChecksum(const platform::Path& path);
