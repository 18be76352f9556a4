#include "engine/FileChecksum.h"

#include "crypto/Crc32.h"

uint32_t FileChecksum(const platform::Path& path) {
    platform::File file;
    uint64_t size = 0;
    if (!file.OpenRead(path) || !file.Size(&size)) return 0;
    if (size == 0 || size > 0xFFFFFFFFull) return 0;
    platform::MappedView view;
    if (!view.Map(file)) return 0;
    return Crc32(view.data(), static_cast<size_t>(view.size()));
}
