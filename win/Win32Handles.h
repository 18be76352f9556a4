// The kit's handle owners, all on the one owner template of the OS seam:
// kernel objects, registry keys, global memory blocks, loaded libraries and
// the COM apartment. Each releases what it holds and does nothing else.
#pragma once
#include <windows.h>

#include "platform/win32/UniqueHandle.h"

using platform::ComApartment;
using platform::KernelHandle;

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle Null() { return nullptr; }
    static Handle Invalid() { return nullptr; }
    static void Close(Handle key) { RegCloseKey(key); }
};

struct GlobalMemoryTraits {
    using Handle = HGLOBAL;
    static Handle Null() { return nullptr; }
    static Handle Invalid() { return nullptr; }
    static void Close(Handle block) { GlobalFree(block); }
};

struct LibraryTraits {
    using Handle = HMODULE;
    static Handle Null() { return nullptr; }
    static Handle Invalid() { return nullptr; }
    static void Close(Handle module) { FreeLibrary(module); }
};

using RegistryKey = platform::UniqueHandle<RegistryKeyTraits>;
// Whoever takes a block over (the clipboard, a drop) is handed release().
using GlobalMemory = platform::UniqueHandle<GlobalMemoryTraits>;
using LibraryHandle = platform::UniqueHandle<LibraryTraits>;

inline LibraryHandle LoadSystemLibrary(const wchar_t* name) { return LibraryHandle(LoadLibraryW(name)); }
