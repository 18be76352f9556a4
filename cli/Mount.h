// The drive as a folder of plain files on Linux: containers show under their
// stored names and plain sizes, reads decipher on the fly, and what is
// written is sealed into containers exactly as `vaultkeep encrypt` seals them.
#pragma once
#include <string>

#include "platform/FileSystem.h"

struct MountOptions {
    platform::Path driveRoot;  // ends in the separator
    std::string mountPoint;
    bool plainNew = false;  // new files stay plain instead of becoming containers
};

// Whether this build carries the mount at all (libfuse3 was found).
bool MountIsBuiltIn();
// Serves the mount in the foreground until it is unmounted or the process is
// asked to stop; seals what is still open, then returns the exit code. The
// vault must be open (logged in).
int ServeMount(const MountOptions& options);
