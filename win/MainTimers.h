// The main window's timers: every part of the program that starts or waits
// for one of them names it from here.
#pragma once
#include <windows.h>

// The idle close (1000) is started by start-up, the others by the explorer
// and its background threads.
constexpr UINT_PTR kTimerIdleClose = 1000;
constexpr UINT_PTR kTimerListRefresh = 200;
constexpr UINT_PTR kTimerResizeRefresh = 202;
constexpr UINT_PTR kTimerRepaint = 300;
constexpr UINT_PTR kTimerFreeSpace = 400;
