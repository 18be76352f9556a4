#pragma once
#include "platform/FileSystem.h"

// Clears the file's attributes and deletes it. A failure is shown to the user
// with the system's reason. True when the file is gone.
bool DeleteFileReporting(const platform::Path& path);
