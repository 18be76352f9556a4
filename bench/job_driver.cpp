// One encryption or decryption job as a whole process, so that it can be
// timed beside `openssl enc -aes-256-cbc` on the same file:
//   job_driver encrypt PLAIN CONTAINER [IN_MEMORY_LIMIT]
//   job_driver decrypt CONTAINER PLAIN
// IN_MEMORY_LIMIT (bytes) moves the bound of the in-memory route, so that
// both routes can be timed at one size (bench/memory-threshold.sh).
// The key is a fixed bench key; the exit code is 0 when the job produced its file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ContainerIo.h"
#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"

namespace {

platform::Path Arg(const char* text) { return platform::FullPath(platform::FromUtf8(text)); }

std::u16string NameOf(const platform::Path& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == platform::Path::npos ? path : path.substr(cut + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (std::strcmp(argv[1], "encrypt") != 0 && std::strcmp(argv[1], "decrypt") != 0)) {
        std::fprintf(stderr, "usage: job_driver encrypt|decrypt SOURCE DESTINATION [IN_MEMORY_LIMIT]\n");
        return 2;
    }
    if (argc == 5) SetInMemoryLimit(std::strtoull(argv[4], nullptr, 10));
    for (int i = 0; i < 32; ++i) g_vaultKey.fileKey[i] = static_cast<uint8_t>(i * 7);
    OpenSession(g_vaultKey);

    const platform::Path source = Arg(argv[2]);
    const platform::Path destination = Arg(argv[3]);
    if (std::strcmp(argv[1], "encrypt") == 0) {
        CEncryptJob job;
        job.AddWorkItem(MakeEncryptWorkItem(false, source, destination, NameOf(source)));
        job.Run();
    } else {
        CDecryptJob job;
        job.AddWorkItem(MakeDecryptWorkItem(false, source, destination));
        job.Run();
    }
    return platform::FileExists(destination) ? 0 : 1;
}
