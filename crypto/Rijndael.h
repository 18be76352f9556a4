// Rijndael with a 256-bit key and 128- or 256-bit blocks; with 16-byte blocks
// this is AES-256. Invalid calls are silent no-ops that leave outputs untouched.
#pragma once
#include <cstddef>
#include <cstdint>

class CRijndael {
public:
    enum Mode { ECB = 0, CBC = 1 };
    static constexpr int kKeyBytes = 32;
    static constexpr int kMaxBlock = 32;
    static constexpr int kMaxRounds = 14;

    CRijndael();
    virtual ~CRijndael();

    // key: 32 bytes; chain: at least blockSize bytes; blockSize: 16 or 32.
    void SetKey(const uint8_t* key, const uint8_t* chain, int blockSize);
    void EncryptBlock(const uint8_t* in, uint8_t* out);
    void DecryptBlock(const uint8_t* in, uint8_t* out);
    // mode CBC (1) or ECB (anything else); n must be a multiple of the block size.
    // In CBC decryption in and out must not overlap.
    void EncryptBuffer(const uint8_t* in, uint8_t* out, size_t n, int mode);
    void DecryptBuffer(const uint8_t* in, uint8_t* out, size_t n, int mode);

    bool IsKeyed() const { return keyReady_; }
    int BlockSize() const { return blockSize_; }

    // Whether 16-byte blocks use the processor's AES instructions; decided
    // once from the CPU. Tests and benchmarks can turn it off to compare.
    static bool HardwareAvailable();
    static void AllowHardware(bool allow);

private:
    bool keyReady_;
    uint32_t encKey_[kMaxRounds + 1][8];
    uint32_t decKey_[kMaxRounds + 1][8];
    int32_t keyLength_;
    int32_t blockSize_;
    int32_t rounds_;
    uint8_t chain_[kMaxBlock];
    // The same round keys as blocks of bytes, for the AES instructions.
    bool hardware_ = false;
    uint8_t hwEncKey_[(kMaxRounds + 1) * 16];
    uint8_t hwDecKey_[(kMaxRounds + 1) * 16];
};
