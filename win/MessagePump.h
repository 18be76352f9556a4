// The one message pump. Every loop that serves this thread's messages runs
// through it, under one rule for a quit request: only the outer loop
// (RunMessageLoop) takes WM_QUIT; an inner loop that meets one stops serving
// and posts it again, so that every loop around it ends too and the program
// does not run on after Exit.
#pragma once
#include <windows.h>

// The program's outer loop: serves messages, translating keyboard shortcuts
// through `accelerators` when given, until WM_QUIT; returns the quit's code.
int RunMessageLoop(HACCEL accelerators);

// Serves the messages waiting for this thread while a long task runs on it.
// False when a quit request came; it is queued again for the outer loop.
bool PumpWaitingMessages(HACCEL accelerators = nullptr);

// Waits for `object` while serving this thread's messages (the thread waited
// for may need this one). A quit request that comes meanwhile is held back
// and posted again once the wait is over. False when the wait failed.
bool WaitServingMessages(HANDLE object);
