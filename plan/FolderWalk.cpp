/*
 * Reads one folder for a walk and drops links and hidden list names from what it returns. Names
 * that could not be reached are handed back for ReportUnreachable to announce, and a path chosen
 * by itself is checked with RefusedAsLink.
 */
#include "plan/FolderWalk.h"

#include <algorithm>

#include "rules/ListTexts.h"

bool ReadWalkedEntries(const platform::Path& folder, std::vector<platform::FolderEntry>* entries,
                       std::vector<platform::Path>* unreachable) {
    if (!platform::ReadFolder(folder, entries, unreachable)) return false;
    // Erase-remove keeps the remaining entries in their order, and a link is dropped whether it
    // points at a file or a folder.
    entries->erase(
        std::remove_if(entries->begin(), entries->end(),
                       [](const platform::FolderEntry& entry) { return entry.isLink || IsHiddenListName(entry.name); }),
        entries->end());
    return true;
}

void ReportUnreachable(const std::vector<platform::Path>& unreachable, PlanObserver& observer) {
    for (const platform::Path& path : unreachable)
        observer.Failed(path + u": its name is not UTF-8, so it can not be reached; it is left as it is");
}

bool RefusedAsLink(const platform::Path& path, PlanObserver& observer) {
    if (!platform::IsLink(path)) return false;
    observer.Failed(path + u" is a link to another place; it is left as it is.");
    return true;
}
