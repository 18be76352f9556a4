// Serving the test thread's messages, as the program's message loop would,
// for tests that drive the windows on their own thread.
#pragma once
#include <windows.h>

#include "win/MessagePump.h"

// Dispatches what is queued; a WM_QUIT a command posted does not end the test.
inline void PumpPending() {
    MSG quit;
    while (!PumpWaitingMessages()) PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Serves messages until `done` holds or the time is up; returns `done`'s last answer.
template <typename Condition>
bool WaitUntil(Condition done, DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}
