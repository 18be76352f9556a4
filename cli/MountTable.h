// Which mounted file system holds a folder, from the text of
// /proc/self/mountinfo. Pure, so that escaped and nested mount points can be
// checked from fixed texts.
#pragma once
#include <string>

struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;  // the device, such as /dev/sdb1, or a name for virtual file systems
};

// The mount with the longest mount point that contains `path` (an absolute,
// resolved path). False when the text names none.
bool FindMount(const std::string& mountinfo, const std::string& path, MountEntry* found);
