// A library that nothing should load: the library-search test puts it beside
// the test program, where a planted one would lie beside Vaultkeep.exe.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedLibraryMark() { return 42; }
