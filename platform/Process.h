// Which process this is, and whether another one still runs: a note left in
// the work folder by a program that is still running is not a leftover.
#pragma once
#include <cstdint>

namespace platform {

uint32_t CurrentProcessId();
// False when no process of that id exists any more (or it cannot be told).
bool ProcessIsRunning(uint32_t id);

}  // namespace platform
