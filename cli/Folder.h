// The entries of one folder, for the listing and the recursive commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

struct FolderEntry {
    std::u16string name;
    bool isFolder = false;
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // file time, UTC
    uint32_t attributes = 0;
};

// Every entry but "." and ".."; `folder` ends in the separator. False when
// the folder cannot be read.
bool ReadFolder(const platform::Path& folder, std::vector<FolderEntry>* entries);

bool IsFolder(const platform::Path& path);
