// The system's clock, except that waits are counted instead of spent.
#pragma once
#include "platform/Clock.h"

class CountingClock : public platform::Clock {
public:
    uint64_t NowFileTime() override { return platform::SystemClock().NowFileTime(); }
    uint32_t TickCount() override { return platform::SystemClock().TickCount(); }
    uint32_t LastInputTick() override { return platform::SystemClock().LastInputTick(); }
    void Wait(uint32_t milliseconds) override { waited += milliseconds; }

    uint32_t waited = 0;
};
