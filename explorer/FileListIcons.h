// System icons for the file list, asked of the shell by name alone so that no
// file is opened.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <string>

namespace listicons {

// The small-icon list the file list shows at the window's DPI: shared by the
// whole process, never destroyed. It holds the shell's small icons, copied in as they are first
// asked for, and whatever the program appends. The shell keeps several icon
// lists of its own in step by position; an icon appended to only one of them
// would shift every later position in it, so the program never touches them.
HIMAGELIST ListSmallImages();
// The small-icon index of a file of this name; names ending in the same
// three units share one cache slot.
int32_t FileIconIndex(std::map<uint32_t, int32_t>* cache, const std::u16string& fileName);
// The small icon of a program file, appended for the file at `path` (asked of
// the shell by the name alone: a program on the drive is never opened for its
// icon); the cached icon of its type when the shell has none.
int32_t ProgramFileIconIndex(std::map<uint32_t, int32_t>* cache, const std::u16string& path,
                             const std::u16string& fileName);
// The icon index of a folder of this path: the shell's folder icon, or the
// program's closed folder when the shell has none.
int32_t FolderIconIndex(const std::u16string& path);

}  // namespace listicons
