// The entries a command's walk takes from one folder: links and reparse
// points are not followed (a link to an ancestor would never end, and one
// to elsewhere would reach files nobody chose), and dot-names and the
// program's own files are left out.
#pragma once
#include <vector>

#include "platform/FileSystem.h"

// False when the folder cannot be read.
bool ReadWalkedEntries(const platform::Path& folder, std::vector<platform::FolderEntry>* entries);
