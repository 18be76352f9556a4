// A plain main window that stands in for the explorer until it exists: the
// class, title, menu and the Exit, About and drive-initialization commands.
#pragma once
#include <windows.h>

#include <string>

// The title shown over the drive, e.g. "... v1.5m - Drive 'E'".
std::u16string DriveTitle(char16_t driveLetter);
// Window size for a primary screen width, as {width, height}.
SIZE MainWindowSize(int screenWidth);

// Registers the class named by string 109 with menu 109 and the icons.
bool RegisterMainClass(HINSTANCE instance);
bool CreateMainWindow(HINSTANCE instance, int showCommand);
