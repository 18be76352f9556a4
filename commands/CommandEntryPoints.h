// The commands the explorer's menus, toolbar and context menu start. Each
// runs on the UI thread inside the caller's busy state, after the current
// folder has been synced.
#pragma once

// Encrypts the selected list items in place.
void EncryptSelection();
// Asks for files elsewhere on the computer and encrypts them into the current folder.
void ImportFiles();
void DecryptSelection();
// Decrypts the selection into a folder the user chooses.
void DecryptSelectionTo();
void CreateNewFolder();
// Opens or runs the selection (a container through a temporary decrypted copy).
void OpenSelection();
void OpenSelectionWith();
void DeleteSelection();
// Label editing of the first selected list item, or else of the tree's selected folder.
void RenameFocused();
// The clipboard: the selected files for moving or copying, and pasting into the current folder.
void CutSelection();
void CopySelection();
void PasteFiles();

#include <string>
// What a command not built yet answers.
void ShowNotAvailable(const std::u16string& command);
