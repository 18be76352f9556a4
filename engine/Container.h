// The container: a 552-byte header carrying the enciphered stored name, the
// file's bytes under AES-256-CBC padded to 32 bytes, and a 1..17-byte trailer
// that makes the whole file a multiple of 17 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

constexpr size_t kContainerHeaderBytes = 552;
constexpr uint32_t kContainerMagic = 0x10101010u;
constexpr uint32_t kContainerFormatValue = 1;

// Header offsets; numbers are little-endian.
constexpr size_t kHeaderMagic = 0;
constexpr size_t kHeaderPlainSize = 4;
constexpr size_t kHeaderFormatValue = 8;
constexpr size_t kHeaderSecondSize = 12;
constexpr size_t kHeaderKeyId = 16;
constexpr size_t kHeaderNameField = 32;

// The name field holds 260 UTF-16LE units; only the first 128 (256 bytes) are
// enciphered, block by block, and only they are ever read back.
constexpr size_t kNameFieldUnits = capacity::kPathUnits;
constexpr size_t kNameFieldBytes = 2 * kNameFieldUnits;
constexpr size_t kStoredNameUnits = capacity::kEntryUnits;
constexpr size_t kStoredNameBytes = 2 * kStoredNameUnits;
constexpr size_t kNameBlockBytes = 16;

constexpr uint32_t kPayloadAlignment = 32;
constexpr uint32_t kTrailerModulus = 17;

// P: the plain size rounded up to a multiple of 32.
uint64_t PaddedSize(uint32_t plainSize);
// T: how many trailer bytes follow `bytesWrittenSoFar` (header and payload), 1..17.
uint32_t TrailerSize(uint64_t bytesWrittenSoFar);
// Header, payload and trailer of a plain file of `plainSize` bytes.
uint64_t ContainerSize(uint32_t plainSize);

struct ContainerHeader {
    uint32_t magic = 0;
    uint32_t plainSize = 0;
    uint32_t keyId = 0;
    uint8_t nameField[kNameFieldBytes] = {};  // as stored: the start is enciphered
};

// Writes a whole header; the name is enciphered when the name cipher is keyed.
void BuildContainerHeader(uint8_t* out552, uint32_t plainSize, uint32_t keyId, const std::u16string& name);
// False when fewer than 552 bytes are given. Checks neither magic nor key id.
bool ReadContainerHeader(const uint8_t* in, size_t length, ContainerHeader* out);
// The stored name, at most 128 units; the header itself is left enciphered.
std::u16string DecipherStoredName(const ContainerHeader& header);

// Whether the file is a container of the logged-in vault, and its stored name
// cut to `capacity` - 1 units. Never shows a message.
// Every container is a header and more, padded to a multiple of 17 bytes.
bool IsContainerSize(uint64_t size);
bool ProbeContainer(const platform::Path& path, std::u16string* name, size_t capacity);

// Replaces the stored name in place; nothing else in the file changes.
bool RewriteStoredName(const platform::Path& container, const std::u16string& newName);
