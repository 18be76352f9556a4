/*
 * Lists a folder's entries with name, size, write time and attributes, skipping the dot entries
 * and any entry stat cannot reach, and tells whether a path is a folder.
 */
#include "cli/Folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include "cli/posix/DirectoryStream.h"
#include "platform/Text.h"

namespace {

// Seconds added to each stat time before it is scaled to 100-nanosecond ticks.
constexpr uint64_t kEpochDelta = 11644473600ull;

}  // namespace

// Returns false only when the folder cannot be opened; entries is emptied first, so a failure
// leaves it empty.
bool ReadFolder(const platform::Path& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    DirectoryStream dir(platform::ToUtf8(folder));
    if (!dir.get()) return false;
    while (const dirent* found = readdir(dir.get())) {
        const std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = platform::FromUtf8(name);
        const platform::Path path = folder + entry.name;
        struct stat st;
        if (stat(platform::ToUtf8(path).c_str(), &st) != 0) continue;  // a dangling link
        entry.isFolder = S_ISDIR(st.st_mode);
        // Folders always report size 0, whatever stat gives.
        entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
        // For example, tv_sec 0 and tv_nsec 250 give kEpochDelta × 10,000,000 + 2; nanoseconds
        // below 100 are dropped.
        entry.lastWrite = (static_cast<uint64_t>(st.st_mtim.tv_sec) + kEpochDelta) * 10000000ull +
                          static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
        entry.attributes = platform::GetAttributes(path);
        entries->push_back(entry);
    }
    return true;
}

bool IsFolder(const platform::Path& path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder; any stat failure yields false.
    return stat(platform::ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
