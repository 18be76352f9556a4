// The volume figures Windows reports for a FAT12/16/32 or exFAT volume, read
// from its boot sector: the serial number, the sectors per cluster and the
// number of clusters in the data area.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

constexpr size_t kBootSectorBytes = 512;

enum class BootSectorKind { kUnknown, kFat12, kFat16, kFat32, kExFat };

// False for anything that is not a sane FAT or exFAT boot sector; `kind`
// then stays kUnknown and `facts` untouched.
bool ParseBootSector(const uint8_t* sector, size_t length, platform::VolumeFacts* facts, BootSectorKind* kind);

const char* BootSectorKindName(BootSectorKind kind);
