// Keeping secrets out of the swap file.
#pragma once
#include <cstddef>

namespace platform {

// Asks the system to keep the pages of `size` bytes at `data` in memory, so
// that a key held there is never written to the disk's swap; false when the
// system refuses (a limit reached), which leaves the bytes as they were.
bool KeepInMemory(const void* data, size_t size);

}  // namespace platform
