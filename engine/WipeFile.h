// Removing a plain copy so that its bytes do not stay behind on the disk.
#pragma once
#include "platform/FileSystem.h"

// Overwrites the whole file with zeros (same length, flushed), then deletes
// it. False, leaving the file, when it cannot be opened for writing (an
// application still holds it) or the overwrite fails; a file that does not
// exist counts as removed.
bool WipeFile(const platform::Path& path);
