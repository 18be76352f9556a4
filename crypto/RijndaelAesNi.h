// The AES instructions for 16-byte blocks with a 32-byte key (14 rounds).
// Round keys are 15 blocks of 16 bytes in the byte order of the block; the
// decryption keys are those of the equivalent inverse cipher.
#pragma once
#include <cstddef>
#include <cstdint>

bool CpuHasAesNi();

void AesNiEncryptCbc(const uint8_t* keys, uint8_t* chain, const uint8_t* in, uint8_t* out, size_t blocks);
void AesNiDecryptCbc(const uint8_t* keys, uint8_t* chain, const uint8_t* in, uint8_t* out, size_t blocks);
void AesNiEncryptEcb(const uint8_t* keys, const uint8_t* in, uint8_t* out, size_t blocks);
void AesNiDecryptEcb(const uint8_t* keys, const uint8_t* in, uint8_t* out, size_t blocks);
