#include "engine/Container.h"

#include <cstring>

#include "crypto/ByteOrder.h"
#include "crypto/Rijndael.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

constexpr uint32_t kProbeRetryMs = 250;
// Filler of the unused units, so that the field never shows what a former name left there.
constexpr uint32_t kFillerBase = 20;

// The blocks are 16 bytes apart, so a cipher keyed for 32-byte blocks would
// run over its neighbour.
bool NameCipherReady() { return g_nameCipher.IsKeyed() && g_nameCipher.BlockSize() == 16; }

// A name of 128 units or more keeps its first 128, so that no unit of it lies
// in the part that stays readable on disk.
void BuildNameField(uint8_t* field, const std::u16string& name) {
    for (size_t i = 0; i < kNameFieldUnits; ++i) {
        const uint32_t filler = static_cast<uint32_t>(i) + kFillerBase;
        field[2 * i] = static_cast<uint8_t>(filler);
        field[2 * i + 1] = static_cast<uint8_t>(filler >> 8);
    }
    const size_t kept = name.size() < kStoredNameUnits ? name.size() : kStoredNameUnits;
    for (size_t i = 0; i < kept; ++i) {
        field[2 * i] = static_cast<uint8_t>(name[i]);
        field[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    field[2 * kept] = 0;
    field[2 * kept + 1] = 0;

    if (!NameCipherReady()) return;
    for (size_t offset = 0; offset < kStoredNameBytes; offset += kNameBlockBytes)
        g_nameCipher.EncryptBlock(field + offset, field + offset);
}

}  // namespace

uint64_t PaddedSize(uint32_t plainSize) {
    return (static_cast<uint64_t>(plainSize) + kPayloadAlignment - 1) / kPayloadAlignment * kPayloadAlignment;
}

uint32_t TrailerSize(uint64_t bytesWrittenSoFar) {
    return kTrailerModulus - static_cast<uint32_t>(bytesWrittenSoFar % kTrailerModulus);
}

uint64_t ContainerSize(uint32_t plainSize) {
    const uint64_t written = kContainerHeaderBytes + PaddedSize(plainSize);
    return written + TrailerSize(written);
}

void BuildContainerHeader(uint8_t* out552, uint32_t plainSize, uint32_t keyId, const std::u16string& name) {
    std::memset(out552, 0, kContainerHeaderBytes);
    PutLe32(out552 + kHeaderMagic, kContainerMagic);
    PutLe32(out552 + kHeaderPlainSize, plainSize);
    PutLe32(out552 + kHeaderFormatValue, kContainerFormatValue);
    PutLe32(out552 + kHeaderSecondSize, plainSize);
    PutLe32(out552 + kHeaderKeyId, keyId);
    BuildNameField(out552 + kHeaderNameField, name);
}

bool ReadContainerHeader(const uint8_t* in, size_t length, ContainerHeader* out) {
    if (in == nullptr || out == nullptr || length < kContainerHeaderBytes) return false;
    out->magic = GetLe32(in + kHeaderMagic);
    out->plainSize = GetLe32(in + kHeaderPlainSize);
    out->keyId = GetLe32(in + kHeaderKeyId);
    std::memcpy(out->nameField, in + kHeaderNameField, kNameFieldBytes);
    return true;
}

std::u16string DecipherStoredName(const ContainerHeader& header) {
    uint8_t plain[kStoredNameBytes];
    std::memcpy(plain, header.nameField, sizeof plain);
    if (NameCipherReady()) {
        for (size_t offset = 0; offset < sizeof plain; offset += kNameBlockBytes)
            g_nameCipher.DecryptBlock(plain + offset, plain + offset);
    }
    std::u16string name;
    for (size_t i = 0; i < kStoredNameUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
        if (unit == 0) break;
        name += unit;
    }
    return name;
}

bool IsContainerSize(uint64_t size) { return size >= kContainerHeaderBytes && size % kTrailerModulus == 0; }

bool ProbeContainer(const platform::Path& path, std::u16string* name, size_t capacity) {
    if (g_config.scrambleNames() == 1 && path.find(u".vxx") == platform::Path::npos) return false;

    platform::File file;
    uint64_t size = 0;
    if (!file.OpenRead(path) || !file.Size(&size)) {
        // Whoever just created the file may still hold it.
        file.Close();
        platform::SleepMs(kProbeRetryMs);
        if (!file.OpenRead(path) || !file.Size(&size)) return false;
    }
    // The size alone rules out most files, and without waiting: a command
    // over a folder of small files must not sleep once for each.
    if (!IsContainerSize(size)) return false;
    uint8_t bytes[kContainerHeaderBytes];
    size_t got = 0;
    const bool read = file.Read(bytes, sizeof bytes, &got);
    file.Close();
    if (!read || got != sizeof bytes) return false;

    ContainerHeader header;
    if (!ReadContainerHeader(bytes, got, &header)) return false;
    if (header.magic != kContainerMagic || header.keyId != g_config.keyId()) return false;
    if (name != nullptr) *name = platform::Truncated(DecipherStoredName(header), capacity);
    return true;
}

bool RewriteStoredName(const platform::Path& container, const std::u16string& newName) {
    uint8_t field[kNameFieldBytes];
    BuildNameField(field, newName);

    platform::File file;
    uint64_t size = 0;
    if (!file.OpenReadWrite(container) || !file.Size(&size)) return false;
    // A shorter file is no container; writing the field would only grow it.
    if (size < kContainerHeaderBytes) return false;
    if (!file.Seek(kHeaderNameField) || !file.Write(field, sizeof field) || !file.Flush()) return false;
    return file.Close();
}
