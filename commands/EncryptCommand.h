// The Encrypt command: plain files become containers, either where they lie
// (the list's selection, folders walked to any depth) or imported from
// elsewhere on the computer into the current folder.
#pragma once
#include <string>
#include <vector>

// In place when the list has a selected row, else the import through the
// open-file dialog.
void EncryptCommand();
// Every selected file, and every file below every selected folder, where it lies.
void EncryptSelection();
// Every file of `paths`, and every file below those that are folders, where it lies.
void EncryptPaths(const std::vector<std::u16string>& paths);
// Files chosen in the open-file dialog, encrypted into the current folder.
void ImportFiles();
