// The kit's handle owners, all on the one owner template of the OS seam:
// kernel objects, registry keys, global memory blocks, loaded libraries and
// the COM apartment. Each releases what it holds and does nothing else.
#pragma once
#include <windows.h>

#include "platform/win32/UniqueHandle.h"

using platform::ComApartment;
using platform::KernelHandle;

using RegistryKey = platform::UniqueHandle<platform::NullMeansNoneTraits<HKEY, &RegCloseKey>>;
// Whoever takes a block over (the clipboard, a drop) is handed release().
using GlobalMemory = platform::UniqueHandle<platform::NullMeansNoneTraits<HGLOBAL, &GlobalFree>>;
using LibraryHandle = platform::UniqueHandle<platform::NullMeansNoneTraits<HMODULE, &FreeLibrary>>;

inline LibraryHandle LoadSystemLibrary(const wchar_t* name) { return LibraryHandle(LoadLibraryW(name)); }
