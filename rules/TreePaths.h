// The path rules of the folder tree and of the change watcher: how folder
// paths compare, join and split, how a renamed folder's subtree is re-based,
// which entries scans skip, and a portable tree of folders to apply them to.
// Paths are drive-absolute; either separator is understood, and a join uses
// the separator the path already has.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

// Longest path the tree holds, in units; a scan builds no longer one.
constexpr size_t kTreePathUnits = 1023;
// Longest current folder and enumeration pattern, in units.
constexpr size_t kFolderPathUnits = capacity::kLongPathUnits - 1;

bool IsPathSeparator(char16_t c);
// "E:\" (either separator), or a lone separator.
bool IsDriveRoot(const platform::Path& path);
// "E:\" from the drive letter.
platform::Path DriveRootPath(char16_t driveLetter);

// Equal regardless of letter case and of one trailing separator; a drive root
// keeps its separator, so "E:" is not the root.
bool SameTreePath(const platform::Path& a, const platform::Path& b);
// The one spelling of all the paths SameTreePath calls equal, for lookups.
platform::Path TreePathKey(const platform::Path& path);

// The text after the last separator; a drive root is its own label.
std::u16string LastComponent(const platform::Path& path);
// The folder part with its final separator; empty without a separator.
platform::Path ParentFolder(const platform::Path& path);

// folder + separator (unless it already ends in one) + name. False, and
// nothing written, when the result would be longer than `maxUnits`: a cut path
// would name another folder.
bool JoinTreePath(const platform::Path& folder, const std::u16string& name, size_t maxUnits, platform::Path* out);

// The pattern enumerating a folder's entries, "<folder>\*", with at most one
// separator before the star. False when it does not fit kFolderPathUnits.
bool EnumerationPattern(const platform::Path& folder, platform::Path* out);
// The current folder for a selected tree item: its path ending in a
// separator. False when that does not fit kFolderPathUnits.
bool CurrentFolderFor(const platform::Path& itemPath, platform::Path* out);

// Enumerations skip every name that begins with a dot.
bool IsSkippedDirectoryEntry(const std::u16string& name);
// Only "." and ".." (the delete command's walk).
bool IsSelfOrParentEntry(const std::u16string& name);

// Whether `path` names an entry directly in `currentFolder` (which ends in a
// separator): the folder part of the path, whole and with its separator,
// equals the current folder exactly, letter case included.
bool IsInCurrentFolder(const platform::Path& path, const platform::Path& currentFolder);

// Rewrites a path lying at or below `oldBase` to lie at or below `newBase`;
// "C:\ab" is not below "C:\a". Letter case of `oldBase` is ignored. False and
// nothing written when the path is elsewhere.
bool RebasePath(const platform::Path& path, const platform::Path& oldBase, const platform::Path& newBase,
                platform::Path* out);

// One folder of the tree: its full path (without a trailing separator except
// for the drive root), its label and its sub-folders in sibling order.
struct TreeNode {
    platform::Path path;
    std::u16string label;
    std::vector<TreeNode> children;
};

// The first node at or below `start`, in depth-first pre-order, whose path is
// the same as `path`; nullptr when none.
TreeNode* FindItemByPath(TreeNode& start, const platform::Path& path);
const TreeNode* FindItemByPath(const TreeNode& start, const platform::Path& path);

// Gives `item` the path `newPath` and its label, and every descendant the path
// built from its parent's new path and its own label. False when a
// descendant's path would exceed kTreePathUnits; the paths already rewritten
// stay rewritten.
bool RebaseItemPaths(TreeNode& item, const platform::Path& newPath);

// Inserts a child among its siblings in label order, letter case ignored,
// after any sibling with an equal label; returns it.
TreeNode& AddChildSorted(TreeNode& parent, TreeNode child);
// Re-orders the children after a label changed.
void SortChildren(TreeNode& parent);

// Removes every subtree whose top node `isStale` accepts (the start node
// itself is kept), each exactly once; appends the paths of all removed nodes,
// descendants included, to `removed` when given.
void SweepStaleItems(TreeNode& start, const std::function<bool(const TreeNode&)>& isStale,
                     std::vector<platform::Path>* removed);

// The refresh delay for one more change seen in the shown folder: every tenth
// call answers 20 ms, the others 1000 ms. `counter` starts at 0.
uint32_t NextListRefreshDelayMs(uint32_t* counter);

// "Renamed <old> to<new>", at most 299 units, for the status bar.
constexpr size_t kStatusTextUnits = 300;
std::u16string RenameStatusText(const platform::Path& oldPath, const platform::Path& newPath);
