// Cut, Copy and Paste of files through the system clipboard, in the form the
// system's own file manager writes and reads: the file-drop list and the
// "Preferred DropEffect" value.
#pragma once

// Puts the selected items on the clipboard; Cut marks them to be moved at
// the paste, Copy to be copied. Nothing changes on the disk.
void CopyToClipboard(bool cut);
// Moves or copies the files on the clipboard into the current folder.
void PasteFromClipboard();

// The context menu's Cut, Copy and Paste.
void CutSelection();
void CopySelection();
void PasteFiles();
