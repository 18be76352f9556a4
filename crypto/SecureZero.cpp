#include "crypto/SecureZero.h"

#include <cstdint>
#include <cstring>

void SecureZero(void* p, size_t n) {
    if (n == 0) return;
#if defined(__GNUC__)
    // memset at full speed; the empty statement that may read the memory
    // keeps the compiler from dropping the stores as dead.
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
#else
    volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
    while (n--) *v++ = 0;
#endif
}
