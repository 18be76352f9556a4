/*
 * Checks proposed names for list renames, folder-tree renames and new folders, and builds the
 * paths that result. Each refusal function returns the message to show, or an empty string when
 * the name is accepted. The checks run in a fixed order, so the first one that fails decides the
 * message. AppendShellPath joins a name to a folder within a length limit and serves for both the
 * new and the old path of a list rename.
 */
#include "rules/RenameRules.h"

#include <string>

namespace {

bool IsDriveAbsolute(const std::u16string& path) {
    // Matches "X:\" or "X:/" forms; the character before the colon is not checked.
    return path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

std::u16string Number(size_t n) {
    std::u16string text;
    for (const char c : std::to_string(n)) text += static_cast<char16_t>(c);
    return text;
}

}  // namespace

bool HasForbiddenNameCharacter(const std::u16string& name) {
    // Any of these characters refuses the name; an empty name passes.
    return name.find_first_of(u"?/\\:*\"<>|") != std::u16string::npos;
}

bool AppendShellPath(const platform::Path& folder, const std::u16string& more, platform::Path* out) {
    platform::Path joined;
    // A drive-absolute `more` replaces the folder instead of being appended to it.
    if (IsDriveAbsolute(more)) {
        joined = more;
    } else {
        joined = folder;
        // Adds one backslash unless the folder already ends in one, so a folder ending in '/' gets
        // a backslash too.
        if (joined.empty() || joined.back() != u'\\') joined += u'\\';
        joined += more;
    }
    // `out` is written only when the joined path fits.
    if (joined.size() > kShellPathUnits) return false;
    *out = joined;
    return true;
}

std::u16string ListRenameRefusal(const platform::Path& currentFolder, const platform::Path& itemPath,
                                 const std::u16string& newName, platform::Path* newPath, platform::Path* oldPath) {
    // If the new path is too long, oldPath is left untouched. Once both fit, both outputs stay set
    // even when a later check refuses the name.
    if (!AppendShellPath(currentFolder, newName, newPath) || !AppendShellPath(currentFolder, itemPath, oldPath))
        return u"Illegal Name.  The file name, along with the length of all parent folders is too long.";
    if (HasForbiddenNameCharacter(newName)) return kIllegalNameText;
    if (!newName.empty() && newName[0] == u'.') return u"Illegal Filename.  The filename may not start with a . ";
    // Counts only the folder and the name, and uses >= so that a sum equal to the limit is
    // refused.
    if (newName.size() + currentFolder.size() >= kListRenameUnits)
        return u"Illegal File Name.  The file name, along with the length of all parent folders is too long.";
    return {};
}

std::u16string FolderPathRefusal(const platform::Path& newPath) {
    // Lengths up to and including the limit are accepted.
    if (newPath.size() <= kFolderRenamePathUnits) return {};
    return u"The path you entered would be " + Number(newPath.size()) +
           u" characters long and that exceeds the limit of " + Number(kFolderRenamePathUnits) +
           u".  Please try again with a shorter name.";
}

std::u16string TreeRenameRefusal(const platform::Path& storedPath, const std::u16string& newName,
                                 platform::Path* newPath) {
    if (HasForbiddenNameCharacter(newName)) return u"Illegal Folder Name.  Please try again with a new folder name.";
    if (!newName.empty() && newName[0] == u'.') return u"Illegal Folder Name.  The folder name may not start with a . ";
    const size_t cut = storedPath.find_last_of(u"\\/");
    // The parent keeps its trailing separator, and a stored path with no separator has an empty
    // parent, so the new path is the name alone.
    const platform::Path parent = cut == platform::Path::npos ? platform::Path() : storedPath.substr(0, cut + 1);
    // Here a sum equal to the limit is allowed, and newPath is written only on success.
    if (parent.size() + newName.size() > kTreeRenameUnits)
        return u"Illegal Folder Name.  The folder name, along with the length of all parent folders is too long.";
    *newPath = parent + newName;
    return {};
}

std::u16string NewFolderName(int n) {
    // 0 gives "New Folder" and 2 gives "New Folder 2".
    if (n == 0) return u"New Folder";
    return u"New Folder " + Number(static_cast<size_t>(n));
}

bool NewFolderFits(const platform::Path& currentFolder, const std::u16string& name) {
    return currentFolder.size() + name.size() <= kNewFolderUnits;
}
