/*
 * Holds the clock a test may install; the system clock serves whenever none is set, and every wait
 * goes through the current clock.
 */
#include "platform/Clock.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<Clock*> g_clock{nullptr};
}

Clock& CurrentClock() {
    Clock* clock = g_clock.load();
    return clock ? *clock : SystemClock();
}

void SetClock(Clock* clock) { g_clock = clock; }

void SleepMs(uint32_t milliseconds) { CurrentClock().Wait(milliseconds); }

}  // namespace platform
