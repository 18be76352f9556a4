// Tiger (version 1: padding byte 0x01), 192-bit digest, 64-byte blocks.
#pragma once
#include <cstddef>
#include <cstdint>

class CTiger {
public:
    static constexpr size_t kDigestBytes = 24;

    CTiger() { Init(); }
    void Init();
    void Update(const void* data, size_t length);
    // Writes 24 bytes; the context must be re-initialised before further use.
    void Final(uint8_t* out);

    static void Digest(const void* data, size_t length, uint8_t* out);

private:
    uint64_t a_, b_, c_;
    uint32_t bitsLow_, bitsHigh_;
    uint32_t buffered_;
    uint8_t block_[64];
};
