// The program's real main window, made once for a whole test program: under
// Wine, destroying an active top-level window stalls for two seconds.
#pragma once
#include <windows.h>

#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/MainExplorerView.h"
#include "explorer/MainWindow.h"
#include "platform/win32/Wide.h"
#include "tests/support/TempDir.h"
#include "tests/win32/PumpMessages.h"

// Made over `start` the first time (its working directory, as the drive's
// root is the program's); later calls return the same window.
inline HWND MainWindowOnce(const TempDir& start) {
    static HWND window = [&start] {
        SetCurrentDirectoryW(platform::W(start.path()));
        g_dirTree.SetRootPath(start.path().substr(0, start.path().size() - 1));
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ConnectExplorer();
        RegisterMainClass(instance);
        CreateMainWindow(instance, SW_SHOW);
        PumpPending();
        return g_explorer.mainWindow;
    }();
    return window;
}
