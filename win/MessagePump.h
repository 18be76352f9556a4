// Handles the messages waiting for this thread while a long task runs on it.
#pragma once
#include <windows.h>

// Translates keyboard shortcuts through `accelerators` when given. A quit
// request stays in the queue for the outer message loop.
void PumpWaitingMessages(HACCEL accelerators);
