// What a drop does to the files: items dragged inside the explorer window
// move, files dropped from the system shell are copied. Finding the folder
// they were dropped on is the explorer's part.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"

// Moves the dragged items (or the dragged folder) into `target` through the shell.
void MoveDraggedItems(const std::vector<std::u16string>& sources, const platform::Path& target);
// Copies each file dropped from the system shell, as it is, into the folder
// `target`. Names too long to hold and files with no room on the drive are
// passed over.
void CopyDroppedFiles(HDROP drop, const platform::Path& target);
