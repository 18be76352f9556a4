#include "platform/WorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

// A link, another user's folder or one others may write to could hand the
// work files to someone else, or let them plant a note for the next start.
bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

Path PrivateWorkFolder(const std::u16string& name) {
    const std::string base = ToUtf8(TempFolder()) + ToUtf8(name) + "-" + std::to_string(geteuid());
    mkdir(base.c_str(), 0700);
    if (IsPrivateFolder(base)) return FromUtf8(base) + kPathSeparator;
    std::string fresh = base + "-XXXXXX";
    if (mkdtemp(&fresh[0]) && IsPrivateFolder(fresh)) return FromUtf8(fresh) + kPathSeparator;
    // No folder can be made at all: the jobs that need one fail there.
    return FromUtf8(base) + kPathSeparator;
}

}  // namespace platform
