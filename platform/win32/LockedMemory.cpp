#include "platform/LockedMemory.h"

#include <windows.h>

namespace platform {

bool KeepInMemory(const void* data, size_t size) { return VirtualLock(const_cast<void*>(data), size) != FALSE; }

}  // namespace platform
