// The explorer's process-wide state: its windows, the drive it shows, the
// folder the list shows and the flag that keeps commands from overlapping.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "explorer/Dpi.h"
#include "explorer/Toolbar.h"
#include "rules/LayoutRecord.h"

struct ExplorerState {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    HWND statusBar = nullptr;
    // The main window's resize handling does nothing while this is null.
    HWND splitter = nullptr;
    ToolbarState toolbar;
    char16_t driveLetter = 0;
    // Always ends in a backslash; at most 280 units.
    std::u16string currentFolder;
    // What a drag moves: the dragged tree folder, or the folder whose list
    // items are dragged. At most 280 units.
    std::u16string dragSourceFolder;
    // The DPI the windows are drawn for and the font the panes use at it.
    UINT dpi = kDefaultDpi;
    OwnedFont font;
    // Where the drive's layout file lives: the program's folder, which is
    // the working folder it was started in.
    std::u16string layoutFolder;
    // Atomic because the background threads look at it too.
    std::atomic<bool> commandBusy{false};
};

extern ExplorerState g_explorer;

inline bool IsCommandBusy() { return g_explorer.commandBusy.load(); }
