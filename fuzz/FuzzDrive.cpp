/*
 * Shared fuzz setup: one scratch folder per process, made on first use, a prompt answering No to
 * every message, a vault opened with a fixed file key, and a raw file writer.
 */
#include "fuzz/FuzzDrive.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/Prompt.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"

namespace {
class SilentPrompt : public platform::Prompt {
public:
    int Message(platform::WindowRef, const std::u16string&, const std::u16string&, uint32_t) override {
        return platform::kIdNo;
    }
};
}  // namespace

const platform::Path& FuzzDrive() {
    // Built once, on the first call, which also installs the silent prompt; if mkdtemp fails, /tmp
    // itself is used.
    static const platform::Path drive = [] {
        static SilentPrompt prompt;
        platform::SetPrompt(&prompt);
        char pattern[] = "/tmp/vk-fuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
        return platform::FromUtf8(dir ? dir : "/tmp") + u"/";
    }();
    return drive;
}

void LogInWithFixedKey() {
    // Key bytes run 0xA0 to 0xBF, so every run opens the session with the same key.
    for (int i = 0; i < 32; ++i) g_vaultKey.fileKey[i] = static_cast<uint8_t>(0xA0 + i);
    OpenSession(g_vaultKey);
}

void WriteBytes(const platform::Path& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(platform::ToUtf8(path).c_str(), "wb");
    if (!f) return;
    // Opening with "wb" has already emptied the file, so empty input leaves a zero-byte file.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}
