// Any bytes as the configuration file: Load must refuse or accept them
// without crashing, and never accept a record without the format mark.
#include <cstring>

#include "fuzz/FuzzDrive.h"
#include "vault/VaultConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool keyed = false;
    if (!keyed) {
        g_config.BuildConfigKey(FuzzDrive());
        keyed = true;
    }
    platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
    WriteBytes(g_config.FilePath(), data, size);
    if (g_config.Load()) {
        static const uint8_t kMark[4] = {1, 0, 0, 6};
        if (std::memcmp(g_config.record + CVaultConfig::kFormatMark, kMark, 4) != 0) __builtin_trap();
        (void)g_config.question();
    }
    return 0;
}
