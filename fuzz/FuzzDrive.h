// A drive folder for one fuzz process, a logged-in vault with a fixed key,
// and a prompt that stays silent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

// The folder, ending in '/'; made on first use.
const platform::Path& FuzzDrive();
// Keys the vault and the name cipher with a fixed file key.
void LogInWithFixedKey();
void WriteBytes(const platform::Path& path, const uint8_t* data, size_t size);
