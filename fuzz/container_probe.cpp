// Any bytes as a container: the probe answers without crashing, and a stored
// name never exceeds the capacity asked for.
#include <string>

#include "engine/Container.h"
#include "fuzz/FuzzDrive.h"
#include "vault/VaultConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogInWithFixedKey();
    g_config.setScrambleNames(size % 2);
    const platform::Path path = FuzzDrive() + u"probe.vxx";
    // A short file makes the probe wait before its one retry; the unit tests
    // cover that path, here the bytes are padded so every run reads a header.
    std::basic_string<uint8_t> bytes(data, size);
    if (bytes.size() < kContainerHeaderBytes) bytes.resize(kContainerHeaderBytes);
    WriteBytes(path, bytes.data(), bytes.size());
    std::u16string name;
    const size_t capacity = 1 + size % 300;
    if (ProbeContainer(path, &name, capacity) && name.size() >= capacity) __builtin_trap();
    ContainerHeader header;
    if (ReadContainerHeader(data, size, &header)) (void)DecipherStoredName(header);
    return 0;
}
