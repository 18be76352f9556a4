// Renames by label editing, in the list and in the tree, and new folders.
#pragma once
#include <string>

#include "platform/FileSystem.h"

// Label editing of the first selected list item, or else of the tree's selected folder.
void RenameFocused();
// A new folder in the current folder, under the first name not yet taken;
// its path, or empty when none was made.
platform::Path CreateNewFolder();

// Starts label editing of the list's focused item (the context menu's Rename).
void EditFocusedItemLabel();
// The end of a label edit in the list that was not cancelled: renames the
// item at `index` to `newName`, on disk and, for a container, in its header.
void RenameListEntry(int index, const std::u16string& newName);
// The end of a label edit in the tree: renames the folder the item stands
// for through the shell. `newText` is null when the edit was cancelled.
void RenameTreeFolder(const platform::Path& folder, const wchar_t* newText);
