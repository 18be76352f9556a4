// Enabled per function, so the rest of the 32-bit build runs on any CPU; the
// caller picks this path only after CpuHasAesNi. Unlike the table path, these
// instructions take the same time whatever the key and data.
#include "crypto/RijndaelAesNi.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>

#define VK_AES_TARGET __attribute__((target("aes,sse2")))

namespace {
constexpr int kRounds = 14;
constexpr int kLanes = 4;  // blocks in flight: decryption of CBC blocks is independent

struct Keys {
    __m128i k[kRounds + 1];
};

VK_AES_TARGET inline void LoadKeys(const uint8_t* keys, Keys* out) {
    for (int r = 0; r <= kRounds; ++r) out->k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 16 * r));
}

VK_AES_TARGET inline __m128i Encrypt(const Keys& k, __m128i b) {
    b = _mm_xor_si128(b, k.k[0]);
    for (int r = 1; r < kRounds; ++r) b = _mm_aesenc_si128(b, k.k[r]);
    return _mm_aesenclast_si128(b, k.k[kRounds]);
}

VK_AES_TARGET inline __m128i Decrypt(const Keys& k, __m128i b) {
    b = _mm_xor_si128(b, k.k[0]);
    for (int r = 1; r < kRounds; ++r) b = _mm_aesdec_si128(b, k.k[r]);
    return _mm_aesdeclast_si128(b, k.k[kRounds]);
}

VK_AES_TARGET inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
VK_AES_TARGET inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

bool CpuHasAesNi() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_AES) != 0 && (d & bit_SSE2) != 0;
}

VK_AES_TARGET void AesNiEncryptCbc(const uint8_t* keys, uint8_t* chain, const uint8_t* in, uint8_t* out,
                                   size_t blocks) {
    Keys k;
    LoadKeys(keys, &k);
    __m128i c = Load(chain);
    for (size_t i = 0; i < blocks; ++i) {
        c = Encrypt(k, _mm_xor_si128(c, Load(in + 16 * i)));
        Store(out + 16 * i, c);
    }
    Store(chain, c);
}

VK_AES_TARGET void AesNiDecryptCbc(const uint8_t* keys, uint8_t* chain, const uint8_t* in, uint8_t* out,
                                   size_t blocks) {
    Keys k;
    LoadKeys(keys, &k);
    __m128i c = Load(chain);
    size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        // All inputs are read before any output is written, so in == out works.
        const __m128i i0 = Load(in + 16 * i), i1 = Load(in + 16 * i + 16);
        const __m128i i2 = Load(in + 16 * i + 32), i3 = Load(in + 16 * i + 48);
        __m128i b0 = _mm_xor_si128(i0, k.k[0]), b1 = _mm_xor_si128(i1, k.k[0]);
        __m128i b2 = _mm_xor_si128(i2, k.k[0]), b3 = _mm_xor_si128(i3, k.k[0]);
        for (int r = 1; r < kRounds; ++r) {
            b0 = _mm_aesdec_si128(b0, k.k[r]);
            b1 = _mm_aesdec_si128(b1, k.k[r]);
            b2 = _mm_aesdec_si128(b2, k.k[r]);
            b3 = _mm_aesdec_si128(b3, k.k[r]);
        }
        b0 = _mm_aesdeclast_si128(b0, k.k[kRounds]);
        b1 = _mm_aesdeclast_si128(b1, k.k[kRounds]);
        b2 = _mm_aesdeclast_si128(b2, k.k[kRounds]);
        b3 = _mm_aesdeclast_si128(b3, k.k[kRounds]);
        Store(out + 16 * i, _mm_xor_si128(b0, c));
        Store(out + 16 * i + 16, _mm_xor_si128(b1, i0));
        Store(out + 16 * i + 32, _mm_xor_si128(b2, i1));
        Store(out + 16 * i + 48, _mm_xor_si128(b3, i2));
        c = i3;
    }
    for (; i < blocks; ++i) {
        const __m128i block = Load(in + 16 * i);
        Store(out + 16 * i, _mm_xor_si128(Decrypt(k, block), c));
        c = block;
    }
    Store(chain, c);
}

VK_AES_TARGET void AesNiEncryptEcb(const uint8_t* keys, const uint8_t* in, uint8_t* out, size_t blocks) {
    Keys k;
    LoadKeys(keys, &k);
    for (size_t i = 0; i < blocks; ++i) Store(out + 16 * i, Encrypt(k, Load(in + 16 * i)));
}

VK_AES_TARGET void AesNiDecryptEcb(const uint8_t* keys, const uint8_t* in, uint8_t* out, size_t blocks) {
    Keys k;
    LoadKeys(keys, &k);
    for (size_t i = 0; i < blocks; ++i) Store(out + 16 * i, Decrypt(k, Load(in + 16 * i)));
}

#else

bool CpuHasAesNi() { return false; }
void AesNiEncryptCbc(const uint8_t*, uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void AesNiDecryptCbc(const uint8_t*, uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void AesNiEncryptEcb(const uint8_t*, const uint8_t*, uint8_t*, size_t) {}
void AesNiDecryptEcb(const uint8_t*, const uint8_t*, uint8_t*, size_t) {}

#endif
