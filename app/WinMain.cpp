// Entry point of Vaultkeep.exe. The command line is not read.
#include <windows.h>

#include "app/Startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    return RunStartup(instance, showCommand);
}
