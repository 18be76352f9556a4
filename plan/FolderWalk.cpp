#include "plan/FolderWalk.h"

#include <algorithm>

#include "rules/ListTexts.h"

bool ReadWalkedEntries(const platform::Path& folder, std::vector<platform::FolderEntry>* entries) {
    if (!platform::ReadFolder(folder, entries)) return false;
    entries->erase(
        std::remove_if(entries->begin(), entries->end(),
                       [](const platform::FolderEntry& entry) { return entry.isLink || IsHiddenListName(entry.name); }),
        entries->end());
    return true;
}
