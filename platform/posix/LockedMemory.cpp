/*
 * Asks mlock to keep the given pages out of swap; false if refused.
 */
#include "platform/LockedMemory.h"

#include <sys/mman.h>

namespace platform {

bool KeepInMemory(const void* data, size_t size) { return mlock(data, size) == 0; }

}  // namespace platform
