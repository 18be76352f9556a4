// The Encrypt command: plain files become containers, either where they lie
// (the list's selection, folders walked to any depth) or imported from
// elsewhere on the computer into the current folder.
#pragma once
#include <string>

// In place when the list has a selected row, else the import through the
// open-file dialog.
void EncryptCommand();
// Every selected file, and every file below every selected folder, where it lies.
void EncryptSelection();
// Files chosen in the open-file dialog, encrypted into the current folder.
void ImportFiles();
