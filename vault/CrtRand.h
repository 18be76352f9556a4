// The C runtime's rand(), reproduced so that the native and the Windows
// builds draw the same numbers: state = state * 214013 + 2531011, each draw
// the bits 16..30 of the new state.
#pragma once
#include <cstdint>

class CCrtRand {
public:
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    uint8_t NextByte() { return static_cast<uint8_t>(Next() & 0xFF); }

private:
    uint32_t state_ = 1;  // the runtime's state before any srand
};

// The one process-wide generator, as the runtime has one.
extern CCrtRand g_crtRand;
