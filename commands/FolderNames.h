// The entries the encrypt and decrypt commands walk in a folder.
#pragma once
#include <string>
#include <vector>

#include "platform/FileSystem.h"

// The names in `folder`, in the order the system lists them, without those
// beginning with a dot. False when the folder cannot be listed. The names are
// read whole before the caller acts on them, so files the caller creates in
// the folder meanwhile are not met.
bool ReadFolderNames(const platform::Path& folder, std::vector<std::u16string>* names);
