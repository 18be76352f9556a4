// Whole-file jobs on a 256 MiB file in the page cache, beside OpenSSL's EVP
// aes-256-cbc reading and writing the same file in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"

namespace fs = std::filesystem;

namespace {

// 256 MiB (268 435 456 bytes), the amount credited for each iteration.
constexpr size_t kFileBytes = 256u << 20;

// One scratch folder in the temp directory, shared by all benchmarks. Building it also sets the
// file key and opens the session, so whichever benchmark reaches it first prepares the key for the
// rest. Its destructor removes the folder at exit.
struct Scratch {
    fs::path folder;
    Scratch() {
        folder = fs::temp_directory_path() / "vk-job-bench";
        fs::create_directories(folder);
        for (int i = 0; i < 32; ++i) g_vaultKey.fileKey[i] = static_cast<uint8_t>(i * 7);
        OpenSession(g_vaultKey);
    }
    ~Scratch() { fs::remove_all(folder); }
    platform::Path Path(const char* name) const { return platform::FromUtf8((folder / name).string()); }
    void MakePlain(const char* name) const {
        std::vector<char> bytes(kFileBytes);
        std::mt19937 gen(1);
        // Fills the buffer four bytes per draw from a Mersenne Twister seeded with 1, so every
        // call writes the same contents; 256 MiB is a multiple of four, so no draw runs past the
        // end.
        for (size_t i = 0; i < bytes.size(); i += 4) *reinterpret_cast<uint32_t*>(&bytes[i]) = gen();
        std::FILE* f = std::fopen((folder / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

// A function-local static, built on first use and destroyed at program exit.
Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}

void BM_EncryptJob(benchmark::State& state) {
    Scratch& s = TheScratch();
    for (auto _ : state) {
        // Rewriting the plain file is kept out of the timing; only building and running the job is
        // measured.
        state.PauseTiming();
        s.MakePlain("plain.bin");
        state.ResumeTiming();
        CEncryptJob job;
        job.AddWorkItem(MakeEncryptWorkItem(false, s.Path("plain.bin"), s.Path("plain.vxx"), u"plain.bin"));
        job.Run();
    }
    SetBytes(state);
}
BENCHMARK(BM_EncryptJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DecryptJob(benchmark::State& state) {
    Scratch& s = TheScratch();
    // Makes the container once, untimed, when no earlier run has left one; each iteration then
    // decrypts it to back.bin.
    if (!fs::exists(s.folder / "plain.vxx")) {
        s.MakePlain("plain.bin");
        CEncryptJob job;
        job.AddWorkItem(MakeEncryptWorkItem(false, s.Path("plain.bin"), s.Path("plain.vxx"), u"plain.bin"));
        job.Run();
    }
    for (auto _ : state) {
        CDecryptJob job;
        job.AddWorkItem(MakeDecryptWorkItem(false, s.Path("plain.vxx"), s.Path("back.bin")));
        job.Run();
    }
    SetBytes(state);
}
BENCHMARK(BM_DecryptJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// OpenSSL doing the same work: read the file, encipher, write the result.
void BM_OpenSslFile(benchmark::State& state) {
    Scratch& s = TheScratch();
    const bool decrypt = state.range(0) != 0;
    s.MakePlain("ssl.bin");
    // Streams the file in 1 MiB pieces. With padding off, each update's output matches its input
    // of whole 16-byte blocks, since 256 MiB divides evenly by 1 MiB.
    constexpr size_t kChunk = 1 << 20;
    std::vector<uint8_t> in(kChunk), out(kChunk + 32);
    // The same 32-byte file key the jobs use, passed to OpenSSL as both key and IV.
    const uint8_t* key = g_vaultKey.fileKey;
    for (auto _ : state) {
        std::FILE* src = std::fopen((s.folder / "ssl.bin").c_str(), "rb");
        std::FILE* dst = std::fopen((s.folder / "ssl.out").c_str(), "wb");
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        if (decrypt)
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key);
        else
            EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        size_t got;
        while ((got = std::fread(in.data(), 1, kChunk, src)) > 0) {
            int n = 0;
            if (decrypt)
                EVP_DecryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(got));
            else
                EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(got));
            std::fwrite(out.data(), 1, static_cast<size_t>(n), dst);
        }
        EVP_CIPHER_CTX_free(ctx);
        std::fflush(dst);
        std::fclose(dst);
        std::fclose(src);
    }
    SetBytes(state);
}
BENCHMARK(BM_OpenSslFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
