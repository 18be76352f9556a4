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

// Runs the "open" verb on `path`, shown normally, with `directory` as the
// working directory, waiting for the shell's start-up conversation. The
// shell may show its own window first (a type without an application lets
// the user pick one). The path is taken as it stands; one holding "%NAME%"
// for a variable of the environment is refused (ERROR_INVALID_NAME), since
// some shells expand it all the same and would open another file.
ShellLaunch ShellOpenFile(const platform::Path& path, const platform::Path& directory);

// Tests put a stand-in for the shell's "open" here, as for a file the shell
// hands to an application that was already running; null restores the shell.
using ShellOpenStandIn = ShellLaunch (*)(const platform::Path& path, const platform::Path& directory);
void ReplaceShellOpen(ShellOpenStandIn standIn);

// The program's current directory; empty when it does not fit 280 units.
platform::Path CurrentDirectoryPath();

// "OpenAs_RunDLLW" of shell32.dll.
using OpenAsRunDll = void(WINAPI*)(HWND window, HINSTANCE library, LPCWSTR path, int showCommand);

// Lets the user choose an application for `path` and starts it. Not started
// when the user chose nothing in the stand-in dialog or its program failed
// (reported). The system's chooser says nothing of a choice: it counts as
// started, with the application to wait for when one new child process of
// this one appeared, else with none (it handed the file to an application
// already running, or the user chose nothing).
ShellLaunch OpenWithChosenApplication(const platform::Path& path, const platform::Path& directory);
// The same for a plain file on the drive: nothing waits for the application.
void OpenWithChosenApplicationNoWait(const platform::Path& path, const platform::Path& directory);

// Tests put a stand-in for the system's chooser here; a null function acts
// as a system without it. Restore puts the system's own back.
void ReplaceApplicationChooser(OpenAsRunDll chooser);
void RestoreApplicationChooser();

// Shows why the "open" verb failed on `path`: the system's own text, or one
// of the three messages of their own. The user's cancelling of the shell's
// window is no error and shows nothing.
void ReportShellError(uint32_t error, const platform::Path& path);
