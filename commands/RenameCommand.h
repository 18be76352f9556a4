// Renames by label editing, in the list and in the tree, and new folders.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

// Starts label editing of the list's focused item (the context menu's Rename).
void EditFocusedItemLabel();
// The end of a label edit in the list that was not cancelled: renames the
// item at `index` to `newName`, on disk and, for a container, in its header.
void RenameListEntry(int index, const std::u16string& newName);
// The end of a label edit in the tree: renames the item's folder through the
// shell. `newText` is null when the edit was cancelled.
void RenameTreeFolder(HTREEITEM item, const wchar_t* newText);
