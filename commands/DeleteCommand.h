// The delete command: the selected list rows, or the current folder itself.
#pragma once
#include "platform/FileSystem.h"

// Asks once, then removes the selection (or, with no row selected or the
// focus in the tree, the current folder) and keeps the tree in step.
void DeleteCommand();
// Removes what `path` names (a file, a folder or a "<folder>\*.*" pattern) and
// everything below it. Only the top-level path reports a failure.
void DeleteTree(const platform::Path& path);
