// The vault key block and the turning of a password or recovery answer into
// the key that wraps it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "crypto/Rijndael.h"

struct CVaultKey {
    uint8_t marker[32];
    uint8_t fileKey[32];
    uint8_t reserved[32];
};
static_assert(sizeof(CVaultKey) == 96, "the key block is stored as 96 bytes");

// The unwrapped block of the drive, from login to exit.
extern CVaultKey g_vaultKey;
// Enciphers the stored names in container headers; keyed at login.
extern CRijndael g_nameCipher;

using SecretKey = std::array<uint8_t, 32>;

// Tiger of the text's UTF-16LE units (up to its first zero), zero-padded to 32 bytes.
SecretKey HashSecret(const std::u16string& text);
// The first four file-key bytes as a big-endian number.
uint32_t KeyIdOf(const CVaultKey& block);

// A fresh file key in the process-wide block; false if the system gave no GUID.
bool GenerateFileKey();
// Puts the key marker into `block`, then enciphers the whole block under the
// secret into the 96 bytes at `field`.
void WrapKeyBlock(const std::u16string& secret, CVaultKey& block, uint8_t* field);
// Deciphers the 96 bytes at `field` under the secret into `out`, which is
// overwritten either way; true when the key marker came out right.
bool UnwrapKeyBlock(const std::u16string& secret, const uint8_t* field, CVaultKey& out);
bool CheckNewPassword(const std::u16string& password, const std::u16string& confirmation, std::u16string* message);
