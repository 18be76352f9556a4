#include "platform/SecureRandom.h"

#include <windows.h>
#include <ntsecapi.h>

namespace platform {

// RtlGenRandom comes from advapi32, which the program imports anyway and
// which is one of the system's known libraries: a library the program
// imports by name alone (bcrypt.dll, say) could be planted beside it on the
// stick and would be loaded in its place.
bool SecureRandomBytes(uint8_t* out, size_t size) {
    while (size > 0) {
        const ULONG chunk = size > 0x10000 ? 0x10000 : static_cast<ULONG>(size);
        if (!RtlGenRandom(out, chunk)) return false;
        out += chunk;
        size -= chunk;
    }
    return true;
}

}  // namespace platform
