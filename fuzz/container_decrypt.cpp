// Any bytes as a container to decrypt: truncated files, sizes that disagree
// with the length, other key ids. A plain file is reported complete only if
// it holds exactly the header's size, and a failure leaves no file behind.
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "fuzz/FuzzDrive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogInWithFixedKey();
    const platform::Path source = FuzzDrive() + u"in.vxx";
    const platform::Path target = FuzzDrive() + u"out.bin";
    WriteBytes(source, data, size);
    platform::RemoveFile(target);
    const IoResult result = WritePlainFile(
        source, target, {}, [](double) { return true; }, nullptr);
    platform::File out;
    const bool exists = out.OpenRead(target);
    if (result != IoResult::kDone) {
        if (exists) __builtin_trap();
        return 0;
    }
    ContainerHeader header;
    uint64_t written = 0;
    if (!ReadContainerHeader(data, size, &header) || !exists || !out.Size(&written) || written != header.plainSize)
        __builtin_trap();
    return 0;
}
