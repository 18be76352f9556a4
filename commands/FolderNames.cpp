/*
 * Appends the entries of `folder` to `names` in one find walk, leaving out empty names and those
 * IsSkippedDirectoryEntry rejects.
 */
#include "commands/FolderNames.h"

#include <windows.h>

#include "rules/TreePaths.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"

namespace {

using platform::FindHandle;

}  // namespace

bool ReadFolderNames(const platform::Path& folder, std::vector<std::u16string>* names) {
    platform::Path pattern;
    // npos sets no length limit on the pattern.
    if (!JoinTreePath(folder, u"*.*", platform::Path::npos, &pattern)) return false;
    WIN32_FIND_DATAW found{};
    FindHandle find(pattern, &found);
    // On failure nothing has been appended yet.
    if (!find.ok()) return false;
    do {
        const std::u16string name = reinterpret_cast<const char16_t*>(found.cFileName);
        if (!name.empty() && !IsSkippedDirectoryEntry(name)) names->push_back(name);
    } while (find.Next(&found));
    return true;
}
