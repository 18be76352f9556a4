// The small "Enumerating drives" window shown while the program starts. It
// runs modally on a thread of its own so that it keeps animating while the
// main thread is busy.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

// Shared by the main thread and the busy thread without a lock: the busy
// thread writes the window, either thread may clear the record.
struct BusyRecord {
    std::atomic<HWND> window{nullptr};
    std::atomic<HANDLE> thread{nullptr};
    std::atomic<DWORD> threadId{0};
};

extern BusyRecord g_busy;

// Message that closes the busy window, with wParam 2 and lParam 1.
constexpr UINT kBusyCloseMessage = WM_USER + 101;
constexpr UINT_PTR kBusyTimerId = 10101;
constexpr UINT kBusyTimerMs = 300;

// The line of text for a dot count of 0..3.
std::u16string BusyText(int dots);

// Starts the thread unless the record already holds one.
void StartBusyWindow(BusyRecord& record = g_busy);
// Asks the window to close without waiting for it; with no window yet, the
// record is cleared and the window ends itself at initialisation or on its
// next tick.
void CloseBusyWindow(BusyRecord& record = g_busy);
