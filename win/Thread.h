// Threads of the Win32 side.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>

#include "win/Win32Handles.h"

// CreateThread, not std::thread, on the Win32 side: the busy window needs a
// suspended start and an exit code, the scan threads a small first commit, and the
// waits here take the thread's handle; std::thread gives none of them.
struct ThreadOptions {
    // Memory committed at the start; the reserve stays the executable's
    // default. 0: the default commit.
    size_t stackBytes = 0;
    // The thread waits for ResumeThread.
    bool suspended = false;
};

// Runs `body` on a thread of its own; its result is the thread's exit code.
// The handle is empty when no thread could be started (`body` then never
// runs). Dropping the handle does not stop the thread.
KernelHandle StartThread(std::function<DWORD()> body, const ThreadOptions& options = {}, DWORD* id = nullptr);
