// Copies and moves done by the shell, with its own progress, confirmation
// and error dialogs, owned by the main window; and the names of a shell
// file list (a drop or the clipboard's).
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Runs one shell operation (FO_MOVE or FO_COPY) from every path in `sources`
// to `destination`. False when the shell reports a failure or the user
// cancelled; the shell has already told the user why.
bool RunShellFileOperation(UINT operation, const std::vector<std::u16string>& sources,
                           const std::u16string& destination, FILEOP_FLAGS flags);

// Full paths each followed by a zero unit, then two more: the shell's file-list form.
std::u16string ShellPathList(const std::vector<std::u16string>& paths);

// The name at `index` of a shell file list. False for a name longer than 279
// units: cut short it would name another file.
bool DroppedFileName(HDROP drop, UINT index, std::u16string* name);
