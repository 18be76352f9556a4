// The Encrypt command: plain files become containers, either where they lie
// (the list's selection, folders walked to any depth) or imported from
// elsewhere on the computer into the current folder.
#pragma once
#include <string>

#include "platform/FileSystem.h"

class CEncryptJob;

// In place when the list has a selected row, else the import through the
// open-file dialog.
void EncryptCommand();
// Every selected file, and every file below every selected folder, where it lies.
void EncryptSelection();
// Files chosen in the open-file dialog, encrypted into the current folder.
void ImportFiles();
// Adds the file at `path`, or every file below the folder at `path`, to the
// job. Containers of this vault and dot-names are passed over; a path too
// long to encrypt is reported and skipped.
void AddToEncryptList(const platform::Path& path, CEncryptJob& job);
