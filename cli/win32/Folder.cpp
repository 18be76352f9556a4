/*
 * Lists a folder's entries with the Win32 find functions and tests whether a path is a folder.
 * ReadFolder appends only the wildcard, so the folder path must end in a backslash.
 */
#include "cli/Folder.h"

#include <windows.h>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"

namespace {

using platform::FindHandle;

}  // namespace

bool ReadFolder(const platform::Path& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    WIN32_FIND_DATAW found;
    FindHandle find(folder + u"*", &found);
    // A folder with nothing in it counts as success with no entries; any other failure returns
    // false.
    if (!find.ok()) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name == u"." || name == u"..") continue;
        FolderEntry entry;
        entry.name = name;
        entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Folders get size zero; files join the high and low halves, e.g. high 1 and low 0 give
        // 4294967296.
        entry.size = entry.isFolder ? 0 : ((uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow);
        entry.lastWrite = (uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
        entry.attributes = found.dwFileAttributes;
        entries->push_back(entry);
    } while (find.Next(&found));
    return true;
}

bool IsFolder(const platform::Path& path) {
    const DWORD attributes = GetFileAttributesW(platform::W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
