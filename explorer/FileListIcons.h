// System icons for the file list, asked of the shell by name alone so that no
// file is opened.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <string>

namespace listicons {

// The system small-icon list; shared by the whole process, never destroyed.
HIMAGELIST SystemSmallImages();
// The system small-icon index of a file of this name; names ending in the
// same three units share one cache slot.
int32_t FileIconIndex(std::map<uint32_t, int32_t>* cache, const std::u16string& fileName);
// The icon index of a folder of this path.
int32_t FolderIconIndex(const std::u16string& path);

}  // namespace listicons
