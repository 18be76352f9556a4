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

// Keyboard shortcuts belong to one window. While it is set, a key pressed in
// it or in any of its controls is translated for that window itself, so the
// shortcut reaches its command wherever the focus is; a key for an edit box
// (a label being edited) is left to the edit box, which needs Ctrl+C,
// Backspace and Enter for its text; a key for another top-level window (a
// dialog) is not translated. Unset, shortcuts go to the window the key is for.
void SetShortcutWindow(HWND window);
// The window a key for `keyWindow` is translated for, or null when it is not.
HWND ShortcutTarget(HWND keyWindow);

// Serves the messages waiting for this thread while a long task runs on it.
// False when a quit request came; it is queued again for the outer loop.
bool PumpWaitingMessages(HACCEL accelerators = nullptr);

// Waits for `object` while serving this thread's messages (the thread waited
// for may need this one). A quit request that comes meanwhile is held back
// and posted again once the wait is over. False when the wait failed.
bool WaitServingMessages(HANDLE object);
