/*
 * Folder-path rules and tree editing for the folder tree and the change watcher. Paths are
 * compared case-blind with one trailing separator ignored, and split or joined with the separator
 * they already use. Joins fail rather than cut a path that is too long. A renamed folder is moved
 * in two steps: FindItemByPath locates its node, then RebaseItemPaths rebuilds the paths of the
 * whole subtree from the labels. Children stay in case-blind label order through AddChildSorted
 * and SortChildren, and SweepStaleItems drops subtrees while reporting every path it removed.
 */
#include "rules/TreePaths.h"

#include <algorithm>

#include "platform/Text.h"

namespace {

platform::Path WithoutTrailingSeparator(const platform::Path& path) {
    // A drive root keeps its separator, so "E:\" stays a root, while "E:\Photos\" becomes
    // "E:\Photos".
    if (path.empty() || !IsPathSeparator(path.back()) || IsDriveRoot(path)) return path;
    return path.substr(0, path.size() - 1);
}

char16_t SeparatorOf(const platform::Path& path) {
    const size_t at = path.find_last_of(u"\\/");
    // The last separator in the path decides the one used for joins. A path with none gets
    // platform::kPathSeparator.
    return at == platform::Path::npos ? platform::kPathSeparator : path[at];
}

bool LabelBefore(const TreeNode& a, const TreeNode& b) {
    // Shared by upper_bound and stable_sort, so siblings whose labels differ only in case keep
    // their existing order.
    return platform::UpperCase(a.label) < platform::UpperCase(b.label);
}

void CollectPaths(const TreeNode& node, std::vector<platform::Path>* out) {
    // Pre-order: a node's path comes before the paths of its descendants.
    out->push_back(node.path);
    for (const TreeNode& child : node.children) CollectPaths(child, out);
}

}  // namespace

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveRoot(const platform::Path& path) {
    // A lone "\" or "/" counts as a root.
    if (path.size() == 1) return IsPathSeparator(path[0]);
    return path.size() == 3 && path[1] == u':' && IsPathSeparator(path[2]) &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

platform::Path DriveRootPath(char16_t driveLetter) { return platform::Path{driveLetter, u':', u'\\'}; }

bool SameTreePath(const platform::Path& a, const platform::Path& b) {
    const platform::Path left = WithoutTrailingSeparator(a);
    const platform::Path right = WithoutTrailingSeparator(b);
    return left.size() == right.size() && platform::UpperCase(left) == platform::UpperCase(right);
}

platform::Path TreePathKey(const platform::Path& path) { return platform::UpperCase(WithoutTrailingSeparator(path)); }

std::u16string LastComponent(const platform::Path& path) {
    // "E:\Photos\2020" gives "2020". A path ending in a separator gives an empty string.
    if (IsDriveRoot(path)) return path;
    const size_t cut = path.find_last_of(u"\\/");
    return cut == platform::Path::npos ? path : path.substr(cut + 1);
}

platform::Path ParentFolder(const platform::Path& path) {
    const size_t cut = path.find_last_of(u"\\/");
    // "E:\Photos\2020" gives "E:\Photos\". The separator is kept so the result can be compared
    // with a current folder.
    return cut == platform::Path::npos ? platform::Path() : path.substr(0, cut + 1);
}

bool JoinTreePath(const platform::Path& folder, const std::u16string& name, size_t maxUnits, platform::Path* out) {
    platform::Path joined = folder;
    // An empty folder has no separator, so it takes platform::kPathSeparator and the result is
    // "\name". Passing npos as maxUnits removes the length limit.
    if (joined.empty() || !IsPathSeparator(joined.back())) joined += SeparatorOf(folder);
    joined += name;
    if (joined.size() > maxUnits) return false;
    *out = joined;
    return true;
}

bool EnumerationPattern(const platform::Path& folder, platform::Path* out) {
    return JoinTreePath(folder, u"*", kFolderPathUnits, out);
}

bool CurrentFolderFor(const platform::Path& itemPath, platform::Path* out) {
    platform::Path folder = itemPath;
    // "E:\Photos" becomes "E:\Photos\", and a path that already ends in a separator is kept as it
    // is.
    if (folder.empty() || !IsPathSeparator(folder.back())) folder += SeparatorOf(itemPath);
    if (folder.size() > kFolderPathUnits) return false;
    *out = folder;
    return true;
}

bool IsSkippedDirectoryEntry(const std::u16string& name) { return !name.empty() && name[0] == u'.'; }

bool IsSelfOrParentEntry(const std::u16string& name) { return name == u"." || name == u".."; }

bool IsInCurrentFolder(const platform::Path& path, const platform::Path& currentFolder) {
    const platform::Path folder = ParentFolder(path);
    // A path with no separator has an empty parent and is never in a folder, not even an empty
    // one.
    return !folder.empty() && folder == currentFolder;
}

bool RebasePath(const platform::Path& path, const platform::Path& oldBase, const platform::Path& newBase,
                platform::Path* out) {
    const platform::Path base = WithoutTrailingSeparator(oldBase);
    // The prefix is compared case-blind, but only against oldBase with its trailing separator
    // removed.
    if (path.size() < base.size() || platform::UpperCase(path.substr(0, base.size())) != platform::UpperCase(base)) {
        return false;
    }
    if (path.size() == base.size()) {
        *out = newBase;
        return true;
    }
    // Below the base only when a separator follows it (a root base has its own).
    const bool baseEndsInSeparator = !base.empty() && IsPathSeparator(base.back());
    // "C:\a\b" with oldBase "C:\a\" gives base "C:\a" and path[4] == '\', so rest 5 yields newBase
    // + "\b". For "C:\ab", path[4] == 'b', so the result is false.
    if (!baseEndsInSeparator && !IsPathSeparator(path[base.size()])) return false;
    const size_t rest = baseEndsInSeparator ? base.size() : base.size() + 1;
    return JoinTreePath(newBase, path.substr(rest), platform::Path::npos, out);
}

TreeNode* FindItemByPath(TreeNode& start, const platform::Path& path) {
    // The const_cast is sound only because `start` itself is non-const here.
    return const_cast<TreeNode*>(FindItemByPath(static_cast<const TreeNode&>(start), path));
}

const TreeNode* FindItemByPath(const TreeNode& start, const platform::Path& path) {
    // A node with an empty path, such as an unlabelled top node, never matches, but its children
    // are still searched.
    if (!start.path.empty() && SameTreePath(start.path, path)) return &start;
    for (const TreeNode& child : start.children) {
        if (const TreeNode* found = FindItemByPath(child, path)) return found;
    }
    return nullptr;
}

bool RebaseItemPaths(TreeNode& item, const platform::Path& newPath) {
    item.path = newPath;
    item.label = LastComponent(newPath);
    for (TreeNode& child : item.children) {
        platform::Path childPath;
        // A child's path comes from the new parent path and the child's label; its old path is not
        // used. The first failure stops the walk with earlier nodes already rewritten.
        if (!JoinTreePath(newPath, child.label, kTreePathUnits, &childPath)) return false;
        if (!RebaseItemPaths(child, childPath)) return false;
    }
    return true;
}

TreeNode& AddChildSorted(TreeNode& parent, TreeNode child) {
    const auto at = std::upper_bound(parent.children.begin(), parent.children.end(), child, LabelBefore);
    // upper_bound puts the child after any sibling with an equal label. The insert may reallocate,
    // so references to other siblings taken earlier can dangle.
    return *parent.children.insert(at, std::move(child));
}

// A stable sort keeps the relative order of siblings whose labels compare equal.
void SortChildren(TreeNode& parent) { std::stable_sort(parent.children.begin(), parent.children.end(), LabelBefore); }

void SweepStaleItems(TreeNode& start, const std::function<bool(const TreeNode&)>& isStale,
                     std::vector<platform::Path>* removed) {
    std::vector<TreeNode>& children = start.children;
    for (auto child = children.begin(); child != children.end();) {
        if (isStale(*child)) {
            // Paths are collected before the erase destroys the subtree. A stale subtree is not
            // entered, so isStale is never asked about its descendants.
            if (removed) CollectPaths(*child, removed);
            child = children.erase(child);
        } else {
            SweepStaleItems(*child, isStale, removed);
            ++child;
        }
    }
}

uint32_t NextListRefreshDelayMs(uint32_t* counter) {
    ++*counter;
    // Counter 9 becomes 10 and gives 20 ms; 10 becomes 11 and gives 1000 ms. Unsigned wrap-around
    // keeps the pattern going.
    return *counter % 10 == 0 ? 20 : 1000;
}

std::u16string RenameStatusText(const platform::Path& oldPath, const platform::Path& newPath) {
    // No space is added after "to"; the text is then cut to kStatusTextUnits by
    // platform::Truncated.
    return platform::Truncated(u"Renamed " + oldPath + u" to" + newPath, kStatusTextUnits);
}
