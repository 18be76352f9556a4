#include "crypto/SecureZero.h"

#include <cstdint>

void SecureZero(void* p, size_t n) {
    volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
    while (n--) *v++ = 0;
}
