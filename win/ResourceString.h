// The program's string resources.
#pragma once
#include <windows.h>

#include <string>

// A string resource of at most 100 characters, from `instance` (the
// executable's own module when null).
std::u16string ResourceString(UINT id, HINSTANCE instance = nullptr);
