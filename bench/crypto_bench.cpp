// Cipher throughput beside OpenSSL's EVP aes-256-cbc, in one run so that the
// ratio does not depend on what else the machine is doing.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "crypto/Rijndael.h"
#include "crypto/Tiger.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
const uint8_t kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// Credits each iteration with one 64 KiB chunk, so 1 000 iterations count as 65 536 000 bytes,
// which the library turns into a rate.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kChunk));
}

// Arguments: 0 encrypts, 1 decrypts; then 1 for the AES instructions where
// the processor has them, 0 for the table path alone.
void BM_RijndaelCbc(benchmark::State& state) {
    const bool decrypt = state.range(0) != 0;
    // The hardware switch is changed only around SetKey and set back to allowed before the loop,
    // so later benchmarks start with the instructions allowed; this benchmark relies on the cipher
    // keeping the path it had when its key was set.
    CRijndael::AllowHardware(state.range(1) != 0);
    std::vector<uint8_t> in(kChunk, 0x5A), out(kChunk);
    CRijndael cipher;
    cipher.SetKey(kKey, kKey, 16);
    CRijndael::AllowHardware(true);
    for (auto _ : state) {
        if (decrypt)
            cipher.DecryptBuffer(in.data(), out.data(), kChunk, CRijndael::CBC);
        else
            cipher.EncryptBuffer(in.data(), out.data(), kChunk, CRijndael::CBC);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state);
}
// Four cases in argument order: hardware encrypt, hardware decrypt, table encrypt, table decrypt.
BENCHMARK(BM_RijndaelCbc)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});

void BM_OpenSslCbc(benchmark::State& state) {
    const bool decrypt = state.range(0) != 0;
    std::vector<uint8_t> in(kChunk, 0x5A), out(kChunk + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (decrypt)
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey, kKey);
    else
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey, kKey);
    // Padding off makes this plain CBC over whole 16-byte blocks; the context is never
    // reinitialised, so each iteration chains on from the last block of the one before.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        int n = 0;
        if (decrypt)
            EVP_DecryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(kChunk));
        else
            EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(kChunk));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    SetBytes(state);
}
BENCHMARK(BM_OpenSslCbc)->Arg(0)->Arg(1);

void BM_Tiger(benchmark::State& state) {
    std::vector<uint8_t> in(kChunk, 0x61);
    uint8_t digest[24];
    for (auto _ : state) {
        CTiger::Digest(in.data(), in.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    SetBytes(state);
}
BENCHMARK(BM_Tiger);

}  // namespace

BENCHMARK_MAIN();
