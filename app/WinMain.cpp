// Entry point of Vaultkeep.exe. The command line is not read.
#include <windows.h>

#include "app/Startup.h"
#include "win/LibrarySearch.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    LoadLibrariesFromTheSystemOnly();
    return RunStartup(instance, showCommand);
}
