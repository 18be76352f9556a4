// CBC throughput of both cipher paths without a benchmark library, so that
// the Windows build can be measured under Wine as well as the native one.
#include <chrono>
#include <cstdio>
#include <vector>

#include "crypto/Rijndael.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kChunksPerRound = 2048;  // 128 MiB a round
constexpr int kRounds = 5;

const uint8_t kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// The best of several rounds, in MB/s (10^6 bytes).
double Throughput(bool decrypt, bool hardware) {
    CRijndael::AllowHardware(hardware);
    CRijndael cipher;
    cipher.SetKey(kKey, kKey, 16);
    CRijndael::AllowHardware(true);
    std::vector<uint8_t> in(kChunk, 0x5A), out(kChunk);
    const int chunks = hardware ? kChunksPerRound : kChunksPerRound / 8;
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < chunks; ++i) {
            if (decrypt)
                cipher.DecryptBuffer(in.data(), out.data(), kChunk, CRijndael::CBC);
            else
                cipher.EncryptBuffer(in.data(), out.data(), kChunk, CRijndael::CBC);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = static_cast<double>(kChunk) * chunks / seconds / 1e6;
        if (rate > best) best = rate;
        in[0] ^= out[1];  // keeps the work from being optimised away
    }
    return best;
}

}  // namespace

int main() {
    std::printf("AES instructions: %s\n", CRijndael::HardwareAvailable() ? "yes" : "no");
    std::printf("CBC encryption, 64 KiB chunks: %8.0f MB/s\n", Throughput(false, true));
    std::printf("CBC decryption, 64 KiB chunks: %8.0f MB/s\n", Throughput(true, true));
    std::printf("CBC encryption, table path   : %8.0f MB/s\n", Throughput(false, false));
    std::printf("CBC decryption, table path   : %8.0f MB/s\n", Throughput(true, false));
    return 0;
}
