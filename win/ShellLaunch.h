// Handing files to the system's shell: the "open" verb, and the shell's
// application chooser with a stand-in where the system lacks it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/FileSystem.h"
#include "win/Win32Handles.h"

struct ShellLaunch {
    bool started = false;
    uint32_t error = 0;  // the system's reason when not started
    // The application to wait for; empty when the shell handed the file to
    // one that was already running.
    KernelHandle process;
};

enum ShellFailureUi { kShellReportsFailure, kReportFailureOurselves };

// Runs the "open" verb on `path`, shown normally, with `directory` as the
// working directory, waiting for the shell's start-up conversation. With
// kReportFailureOurselves the shell shows no message of its own: a message
// box of the shell's can also clear the system's reason before it is read.
ShellLaunch ShellOpenFile(const platform::Path& path, const platform::Path& directory,
                          ShellFailureUi failureUi = kShellReportsFailure);

// The program's current directory; empty when it does not fit 280 units.
platform::Path CurrentDirectoryPath();

// "OpenAs_RunDLLW" of shell32.dll.
using OpenAsRunDll = void(WINAPI*)(HWND window, HINSTANCE library, LPCWSTR path, int showCommand);

// Lets the user choose an application for `path` and starts it. Returns the
// started application to wait for, or an empty handle when none can be
// waited for (nothing chosen, or the chooser started no process of its own).
KernelHandle OpenWithChosenApplication(const platform::Path& path, const platform::Path& directory);
// The same for a plain file on the drive: nothing waits for the application.
void OpenWithChosenApplicationNoWait(const platform::Path& path, const platform::Path& directory);

// Tests put a stand-in for the system's chooser here; a null function acts
// as a system without it. Restore puts the system's own back.
void ReplaceApplicationChooser(OpenAsRunDll chooser);
void RestoreApplicationChooser();

// Shows the message for a system error of the "open" verb; errors without
// one of their own show nothing.
void ReportShellError(uint32_t error);
