// The program's entry sequence: single instance, busy window, file type,
// mode choice, then either drive initialization or setup, login and the
// main window's message loop.
#pragma once
#include <windows.h>

#include <string>

#include "win/MainTimers.h"

// The main window's idle check: every five seconds.
constexpr UINT kIdleTimerMs = 5000;

enum class StartMode { kExplorer, kInitializer };

// The installed name anywhere in the path, and not a "Vaultkeep-" variant.
bool PassesNameTest(const std::u16string& executablePath);
// `driveType` is the GetDriveTypeW answer for the executable's drive root.
StartMode ChooseMode(const std::u16string& executablePath, UINT driveType);

// Runs the whole program; returns the process exit code.
int RunStartup(HINSTANCE instance, int showCommand);
