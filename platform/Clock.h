// Time and waiting; tests can replace the clock to move time by hand.
#pragma once
#include <cstdint>

namespace platform {

// The system's own wait, whatever clock is current.
void SystemSleepMs(uint32_t milliseconds);

class Clock {
public:
    virtual ~Clock() = default;
    // 100-nanosecond units since 1601-01-01 (UTC).
    virtual uint64_t NowFileTime() = 0;
    // Milliseconds since an arbitrary start; wraps after 49.7 days.
    virtual uint32_t TickCount() = 0;
    // The tick of the user's last input to this session.
    virtual uint32_t LastInputTick() = 0;
    // Every SleepMs comes here: a test's clock can count the waits.
    virtual void Wait(uint32_t milliseconds) { SystemSleepMs(milliseconds); }
};

Clock& CurrentClock();
// nullptr restores the system clock.
void SetClock(Clock* clock);
Clock& SystemClock();

// Waits through the current clock.
void SleepMs(uint32_t milliseconds);

}  // namespace platform
