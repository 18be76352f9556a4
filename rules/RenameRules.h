// The rules a new name must meet before a rename or a new folder touches the
// disk, and the messages that refuse it. Lengths are in UTF-16 units without
// the terminator.
#pragma once
#include <cstddef>
#include <string>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

// Longest path the shell's path-append accepts (its buffers hold 260 units).
constexpr size_t kShellPathUnits = capacity::kPathUnits - 1;
// The current folder plus the new name of a list rename stay below this.
constexpr size_t kListRenameUnits = 255;
constexpr size_t kFolderRenamePathUnits = 241;
constexpr size_t kTreeRenameUnits = 238;
constexpr size_t kNewFolderUnits = 266;
constexpr int kNewFolderAttempts = 10000;

constexpr char16_t kRenameErrorCaption[] = u"Rename Error";
constexpr char16_t kFolderRenameErrorCaption[] = u"Vaultkeep Rename Error";
constexpr char16_t kScrambledConflictCaption[] = u"Rename error";
constexpr char16_t kScrambledConflictText[] = u"The filename you entered already exists.  Please remove it first.";
constexpr char16_t kIllegalNameText[] = u"Illegal Filename.  Please try again with a new filename.";
constexpr char16_t kNameExistsText[] = u"That name already exists.";
constexpr char16_t kFolderExistsText[] =
    u"A file or directory with that name already exists.  Please choose another name.";
constexpr char16_t kNewFolderCaption[] = u"Vaultkeep (Personal Edition)";
constexpr char16_t kNewFolderTooLongText[] =
    u"A new directory can not be created.  The maximum length of path name will exceeded.";

// Question mark, slash, backslash, colon, asterisk, double quote, less-than,
// greater-than and vertical bar.
bool HasForbiddenNameCharacter(const std::u16string& name);

// The shell's path-append: `more` joined to `folder` with one backslash, or
// `more` itself when it is drive-absolute. False when the result does not fit
// kShellPathUnits.
bool AppendShellPath(const platform::Path& folder, const std::u16string& more, platform::Path* out);

// Checks a new name typed over a list item of `currentFolder` (ending in a
// backslash) whose path is `itemPath`. Empty when the name may be used, with
// both paths set; otherwise the message that refuses it (caption Rename Error).
std::u16string ListRenameRefusal(const platform::Path& currentFolder, const platform::Path& itemPath,
                                 const std::u16string& newName, platform::Path* newPath, platform::Path* oldPath);
// The refusal of a folder's new path longer than kFolderRenamePathUnits, or
// empty (caption Vaultkeep Rename Error).
std::u16string FolderPathRefusal(const platform::Path& newPath);

// Checks a new name typed over the tree item of the folder `storedPath`.
// Empty when the name may be used, with the new path set; otherwise the
// message that refuses it (caption Rename Error).
std::u16string TreeRenameRefusal(const platform::Path& storedPath, const std::u16string& newName,
                                 platform::Path* newPath);

// "New Folder" for 0, otherwise "New Folder <n>".
std::u16string NewFolderName(int n);
bool NewFolderFits(const platform::Path& currentFolder, const std::u16string& name);
