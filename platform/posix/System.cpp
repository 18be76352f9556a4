// POSIX backend: volume properties, errors, GUIDs, the program's own path.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/Faults.h"
#include "platform/FileSystem.h"
#include "platform/SecureRandom.h"
#include "platform/Text.h"

namespace platform {

const uint32_t kErrorDiskFull = ENOSPC;

bool IsDiskFull(uint32_t code) { return code == ENOSPC || code == EDQUOT; }

namespace {
thread_local uint32_t t_lastError = 0;
}

uint32_t LastError() { return t_lastError; }
void SetLastError(uint32_t code) { t_lastError = code; }

std::u16string SystemMessage(uint32_t code) { return FromUtf8(std::strerror(static_cast<int>(code))); }

bool FreeBytesFor(const Path& root, uint64_t* available) {
    if (faults::FreeBytesOverride(available)) return true;
    struct statvfs vfs;
    if (statvfs(ToUtf8(root).c_str(), &vfs) != 0) {
        SetLastError(errno);
        return false;
    }
    *available = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

VolumeFacts QueryVolume(const Path& root) {
    VolumeFacts facts;
    struct statvfs vfs;
    if (statvfs(ToUtf8(root).c_str(), &vfs) == 0) {
        facts.serialNumber = static_cast<uint32_t>(vfs.f_fsid);
        facts.sectorsPerCluster = static_cast<uint32_t>(vfs.f_frsize / 512);
        facts.totalClusters = static_cast<uint32_t>(vfs.f_blocks);
    }
    return facts;
}

Path ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return Path();
    return FromUtf8(std::string(buffer, static_cast<size_t>(n)));
}

// A POSIX system has no drive letters: the folder holding the file stands in
// for the drive's root.
Path DriveRootOf(const Path& path) {
    const size_t slash = path.rfind(u'/');
    return slash == Path::npos ? Path(u"./") : path.substr(0, slash + 1);
}

void EndProcessAbruptly(int code) { _exit(code); }

bool NewGuid(uint8_t out[16]) {
    // One call to the system's generator: every container's IV is drawn
    // here, and opening a device for each was a third of a small file's calls.
    if (!SecureRandomBytes(out, 16)) return false;
    // Version 4 in Data3's high nibble (byte 7 of the little-endian layout), variant in Data4[0].
    out[7] = static_cast<uint8_t>((out[7] & 0x0F) | 0x40);
    out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);
    return true;
}

}  // namespace platform
