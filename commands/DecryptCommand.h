// The Decrypt command: containers back to plain files, in place, into a
// chosen folder, or a whole folder tree mirrored into a chosen folder.
#pragma once
#include <string>

#include "platform/FileSystem.h"

// In place (command 1) or into a chosen folder (command 8). With no row
// selected, or with the focus on the folder tree, the current folder is
// decrypted as a tree instead.
void DecryptCommand(bool inPlace);
void DecryptSelection();
// Decrypts the selection into a folder the user chooses.
void DecryptSelectionTo();
// Asks for a destination and decrypts the tree below `folderPath` into it.
void DecryptFolder(const platform::Path& folderPath);
