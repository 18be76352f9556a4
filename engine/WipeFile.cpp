#include "engine/WipeFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kWipeChunk = 64 * 1024;

bool OverwriteWithZeros(const platform::Path& path) {
    platform::File file;
    uint64_t size = 0;
    if (!file.OpenReadWrite(path) || !file.Size(&size) || !file.Seek(0)) return false;
    const std::vector<uint8_t> zeros(static_cast<size_t>(std::min<uint64_t>(size, kWipeChunk)), 0);
    for (uint64_t left = size; left > 0;) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
        if (!file.Write(zeros.data(), chunk)) return false;
        left -= chunk;
    }
    // Deleting first could leave the old clusters untouched: the zeros must reach the disk.
    return file.Flush() && file.Close();
}

}  // namespace

bool WipeFile(const platform::Path& path) {
    const uint32_t attributes = platform::GetAttributes(path);
    if (attributes == platform::kInvalidAttributes) return true;
    if (attributes & platform::kAttrDirectory) return false;
    // A read-only copy (the container's attributes travel with it) could be neither overwritten nor deleted.
    platform::SetAttributes(path, platform::kAttrNormal);
    if (!OverwriteWithZeros(path) || !platform::RemoveFile(path)) {
        platform::SetAttributes(path, attributes);
        return false;
    }
    return true;
}
