// What is wrong with a container, in words a user can act on: the header,
// the key id, the stored name, the payload's length. `verify` asks it of
// every file on the drive; `decrypt` asks it of what it is given, so that a
// damaged container is named for its fault rather than as an unreadable file.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

// Whether the file is one `verify` looks at, and what is wrong with it.
struct ContainerFinding {
    bool candidate = false;  // it starts with the container magic or its name ends in ".vxx"
    std::string problem;     // empty when sound (or when no candidate)
};

// The header and the length only: nothing is deciphered but the stored name.
ContainerFinding CheckContainerHeader(const platform::Path& path);
// The header, then the whole payload read through the cipher, reporting the
// share done to `progress`.
ContainerFinding CheckWholeContainer(const platform::Path& path, const std::function<void(double)>& progress);

// The files below `folder` as the file list shows them (no links, no hidden
// names); a folder that cannot be read is reported and counted in `unreadable`.
void CollectListedFiles(const platform::Path& folder, std::vector<platform::Path>* files, int* unreadable);
