// Time and waiting; tests can replace the clock to move time by hand.
#pragma once
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // 100-nanosecond units since 1601-01-01 (UTC).
    virtual uint64_t NowFileTime() = 0;
    // Milliseconds since an arbitrary start; wraps after 49.7 days.
    virtual uint32_t TickCount() = 0;
    // The tick of the user's last input to this session.
    virtual uint32_t LastInputTick() = 0;
};

Clock& CurrentClock();
// nullptr restores the system clock.
void SetClock(Clock* clock);
Clock& SystemClock();

void SleepMs(uint32_t milliseconds);

}  // namespace platform
