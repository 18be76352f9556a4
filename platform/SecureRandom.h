// Bytes from the operating system's cryptographic generator.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Fills `out` with `size` unpredictable bytes; false when the system gives
// none, in which case nothing that needs secrecy may be made from `out`.
bool SecureRandomBytes(uint8_t* out, size_t size);

}  // namespace platform
