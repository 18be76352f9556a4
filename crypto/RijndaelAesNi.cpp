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
// Blocks in flight: CBC decryption of each block is independent, and the
// AES unit accepts a new round every cycle or two while one round takes
// several. The 32-bit build has eight vector registers, so it keeps fewer.
#if defined(__x86_64__)
constexpr int kLanes = 8;
#else
constexpr int kLanes = 6;
#endif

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
        // The first round key is mixed into the plaintext before the chain
        // value arrives, which takes one step off the serial path. The empty
        // asm keeps the compiler from regrouping the two xors onto it again.
        __m128i mixed = _mm_xor_si128(Load(in + 16 * i), k.k[0]);
        __asm__("" : "+x"(mixed));
        __m128i b = _mm_xor_si128(c, mixed);
#pragma GCC unroll 14
        for (int r = 1; r < kRounds; ++r) b = _mm_aesenc_si128(b, k.k[r]);
        c = _mm_aesenclast_si128(b, k.k[kRounds]);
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
        const uint8_t* src = in + 16 * i;
        uint8_t* dst = out + 16 * i;
        __m128i b[kLanes];
#pragma GCC unroll 8
        for (int l = 0; l < kLanes; ++l) b[l] = _mm_xor_si128(Load(src + 16 * l), k.k[0]);
#pragma GCC unroll 14
        for (int r = 1; r < kRounds; ++r) {
            const __m128i key = k.k[r];
#pragma GCC unroll 8
            for (int l = 0; l < kLanes; ++l) b[l] = _mm_aesdec_si128(b[l], key);
        }
        const __m128i next = Load(src + 16 * (kLanes - 1));
        // Written from the last block back, each output reads the ciphertext
        // block before it just ahead of overwriting, so in == out works
        // without holding every input in a register.
#pragma GCC unroll 8
        for (int l = kLanes - 1; l > 0; --l)
            Store(dst + 16 * l, _mm_xor_si128(_mm_aesdeclast_si128(b[l], k.k[kRounds]), Load(src + 16 * (l - 1))));
        Store(dst, _mm_xor_si128(_mm_aesdeclast_si128(b[0], k.k[kRounds]), c));
        c = next;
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
