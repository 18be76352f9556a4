#include "vault/VaultKey.h"

#include <cstring>

#include "crypto/SecureZero.h"
#include "crypto/Tiger.h"
#include "platform/FileSystem.h"
#include "platform/LockedMemory.h"
#include "platform/SecureRandom.h"

CVaultKey g_vaultKey;
CRijndael g_nameCipher;

namespace {

// The marker a correctly unwrapped block starts with. Changing it makes every
// existing drive unreadable.
const uint32_t kKeyMarkerWords[8] = {
    0x564B4D31u, 0x2E6B6579u, 0xA3C59AC1u, 0x0F1E2D3Cu, 0x4B5A6978u, 0x8796A5B4u, 0xC3D2E1F0u, 0x13579BDFu,
};

void PutMarker(uint8_t* out) {
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(kKeyMarkerWords[i] >> (8 * b));
}

bool HasMarker(const uint8_t* block) {
    uint8_t marker[32];
    PutMarker(marker);
    return std::memcmp(block, marker, sizeof marker) == 0;
}

}  // namespace

// Three independent 32-byte blocks, no chaining between them.
void WrapKeyBlock(const std::u16string& secret, CVaultKey& block, uint8_t* field) {
    PutMarker(block.marker);
    SecretKey key = HashSecret(secret);
    CRijndael cipher;
    cipher.SetKey(key.data(), key.data(), 32);
    SecureZero(key.data(), key.size());
    const uint8_t* in = reinterpret_cast<const uint8_t*>(&block);
    for (int i = 0; i < 3; ++i) cipher.EncryptBlock(in + 32 * i, field + 32 * i);
}

bool UnwrapKeyBlock(const std::u16string& secret, const uint8_t* field, CVaultKey& out) {
    SecretKey key = HashSecret(secret);
    CRijndael cipher;
    cipher.SetKey(key.data(), key.data(), 32);
    SecureZero(key.data(), key.size());
    uint8_t* plain = reinterpret_cast<uint8_t*>(&out);
    for (int i = 0; i < 3; ++i) cipher.DecryptBlock(field + 32 * i, plain + 32 * i);
    return HasMarker(out.marker);
}

SecretKey HashSecret(const std::u16string& text) {
    SecretKey key{};
    CTiger tiger;
    for (char16_t unit : text) {
        if (unit == 0) break;
        uint8_t bytes[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        tiger.Update(bytes, 2);
        SecureZero(bytes, sizeof bytes);
    }
    tiger.Final(key.data());
    return key;
}

uint32_t KeyIdOf(const CVaultKey& block) {
    const uint8_t* k = block.fileKey;
    return (static_cast<uint32_t>(k[0]) << 24) | (static_cast<uint32_t>(k[1]) << 16) |
           (static_cast<uint32_t>(k[2]) << 8) | k[3];
}

// The second half was once drawn from the C runtime's generator before it was
// ever seeded, which gave every new vault the same bytes. It now comes from
// the system's generator; each byte is still reduced modulo 255, so 255 never
// occurs there, as the key blocks already stored on drives have it.
bool GenerateFileKey() {
    uint8_t guid[16];
    uint8_t random[16];
    if (!platform::NewGuid(guid) || !platform::SecureRandomBytes(random, sizeof random)) return false;
    platform::KeepInMemory(&g_vaultKey, sizeof g_vaultKey);
    std::memcpy(g_vaultKey.fileKey, guid, sizeof guid);
    for (int i = 0; i < 16; ++i) g_vaultKey.fileKey[16 + i] = static_cast<uint8_t>(random[i] % 255);
    std::memset(random, 0, sizeof random);
    return true;
}

bool CheckNewPassword(const std::u16string& password, const std::u16string& confirmation, std::u16string* message) {
    if (password.size() < 8) {
        *message = u"Enter a new password, 8 characters or longer.";
        return false;
    }
    if (password != confirmation) {
        *message = u"Password confirmation does not match.";
        return false;
    }
    return true;
}
