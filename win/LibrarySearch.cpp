#include "win/LibrarySearch.h"

#include <windows.h>

void LoadLibrariesFromTheSystemOnly() {
    // Present from Windows 8 on, and on 7 with its update; looked up so that
    // the program still starts without it.
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const auto set = reinterpret_cast<SetDirectories>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}
