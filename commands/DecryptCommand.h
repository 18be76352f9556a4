// The Decrypt command: containers back to plain files, in place, into a
// chosen folder, or a whole folder tree mirrored into a chosen folder.
#pragma once
#include <cstddef>
#include <string>

#include "platform/FileSystem.h"

class CDecryptJob;

// In place (command 1) or into a chosen folder (command 8). With no row
// selected, or with the focus on the folder tree, the current folder is
// decrypted as a tree instead.
void DecryptCommand(bool inPlace);
void DecryptSelection();
// Decrypts the selection into a folder the user chooses.
void DecryptSelectionTo();
// Asks for a destination and decrypts the tree below `folderPath` into it.
void DecryptFolder(const platform::Path& folderPath);
// Adds the tree at `path` to the job, each file mirrored under `destRoot` by
// its path less the first `prefixLength` units; containers become work items,
// plain files are copied at once. Nothing at or below `ownOutput` (when not
// empty) is walked: that is where this decryption writes.
void DecryptTree(const platform::Path& destRoot, size_t prefixLength, const platform::Path& path, CDecryptJob& job,
                 const platform::Path& ownOutput = platform::Path());
// Creates every missing folder above `path`, not `path` itself.
void CreateDirectoryPath(const platform::Path& path);
