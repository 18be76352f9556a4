// Throughput of the cipher and hash paths the engine leans on.
#include <benchmark/benchmark.h>

#include <vector>

#include "crypto/Rijndael.h"
#include "crypto/Tiger.h"

namespace {

// Arguments: chunk size, then 0 for encryption or 1 for decryption.
void BM_RijndaelCbc(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    const bool decrypt = state.range(1) != 0;
    uint8_t key[32] = {1, 2, 3};
    std::vector<uint8_t> in(chunk, 0x5A), out(chunk);
    CRijndael cipher;
    cipher.SetKey(key, key, 16);
    for (auto _ : state) {
        if (decrypt)
            cipher.DecryptBuffer(in.data(), out.data(), chunk, CRijndael::CBC);
        else
            cipher.EncryptBuffer(in.data(), out.data(), chunk, CRijndael::CBC);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk));
}
BENCHMARK(BM_RijndaelCbc)->Args({64 * 1024, 0})->Args({64 * 1024, 1});

void BM_Tiger(benchmark::State& state) {
    std::vector<uint8_t> in(64 * 1024, 0x61);
    uint8_t digest[24];
    for (auto _ : state) {
        CTiger::Digest(in.data(), in.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_Tiger);

}  // namespace

BENCHMARK_MAIN();
