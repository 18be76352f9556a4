// Copies and moves done by the shell, with its own progress, confirmation
// and error dialogs, owned by the main window; and the names of a shell
// file list (a drop or the clipboard's).
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"

class OverwriteQuestions;

// Runs one shell operation (FO_MOVE or FO_COPY) from every path in `sources`
// to `destination`. False when the shell reports a failure or the user
// cancelled; the shell has already told the user why.
bool RunShellFileOperation(UINT operation, const std::vector<std::u16string>& sources,
                           const std::u16string& destination, FILEOP_FLAGS flags);

// The sources that may go into `folder`: those whose name is free there, and
// those whose file or folder of that name the user agreed to replace (the
// question asked in the window's overwrite dialog). A source already in
// `folder` is left out: there is nothing to move or copy.
std::vector<std::u16string> SourcesToPlace(const std::vector<std::u16string>& sources, const platform::Path& folder,
                                           OverwriteQuestions& questions);

// Moves or copies into `folder` the sources that may go there; the shell
// asks nothing more, every replacement having been agreed already.
bool PlaceWithShell(UINT operation, const std::vector<std::u16string>& sources, const platform::Path& folder,
                    OverwriteQuestions& questions, FILEOP_FLAGS flags);

// Full paths each followed by a zero unit, then two more: the shell's file-list form.
std::u16string ShellPathList(const std::vector<std::u16string>& paths);

// The name at `index` of a shell file list. False for a name longer than 279
// units: cut short it would name another file.
bool DroppedFileName(HDROP drop, UINT index, std::u16string* name);
