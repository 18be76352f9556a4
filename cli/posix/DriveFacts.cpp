// A stick set up on Windows is mounted here as vfat or exfat. Its boot sector
// holds the figures Windows reports; when the block device cannot be read
// (it usually needs root), the mounted file system's own figures stand in.
// A folder on any other file system is taken to be a drive Wine maps.
#include "cli/DriveFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/Arguments.h"
#include "cli/BootSector.h"
#include "cli/MountTable.h"
#include "cli/WineFigures.h"
#include "cli/posix/Descriptor.h"
#include "cli/posix/DirectoryStream.h"
#include "platform/Text.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first bytes of a small file on the drive, which is hostile: a link to
// /dev/zero or a FIFO under that name must not be read without end.
std::string ReadDriveText(const std::string& path, size_t limit) {
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    std::string text(limit, '\0');
    const ssize_t got = read(fd.get(), &text[0], limit);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::string Resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool ReadBootSector(const std::string& device, platform::VolumeFacts* facts, BootSectorKind* kind) {
    Descriptor fd(open(device.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    uint8_t sector[kBootSectorBytes];
    if (pread(fd.get(), sector, sizeof sector, 0) != static_cast<ssize_t>(sizeof sector)) return false;
    return ParseBootSector(sector, sizeof sector, facts, kind);
}

bool SerialFromFatIoctl(const std::string& root, uint32_t* serial) {
    Descriptor fd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    uint32_t id = 0;
    if (ioctl(fd.get(), FAT_IOCTL_GET_VOLUME_ID, &id) != 0) return false;
    *serial = id;
    return true;
}

// udev names a FAT or exFAT volume's link by its serial, "ABCD-1234".
bool SerialFromUuidLink(const std::string& device, uint32_t* serial) {
    const std::string wanted = Resolved(device);
    if (wanted.empty()) return false;
    const std::string folder = "/dev/disk/by-uuid/";
    DirectoryStream dir(folder);
    if (!dir.get()) return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.size() == 9 && Resolved(folder + name) == wanted) return ParseVolumeSerial(name, serial);
    }
    return false;
}

bool IsFatType(const std::string& type) { return type == "vfat" || type == "msdos" || type == "exfat"; }

}  // namespace

bool LocateDrive(const std::string& drive, DriveFacts* out, std::string* error) {
    const std::string asked = drive.empty() ? "." : drive;
    const std::string folder = Resolved(asked);
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "the drive folder " + asked + " does not exist";
        return false;
    }
    MountEntry mount;
    const bool mounted = FindMount(ReadText("/proc/self/mountinfo"), folder, &mount);
    std::string root = drive.empty() && mounted ? mount.mountPoint : folder;
    // Started in a folder of the drive, the vault is the nearest folder above
    // that holds a configuration, up to the mount point.
    if (drive.empty()) {
        for (std::string at = folder;;) {
            struct stat config;
            if (lstat((at + (at == "/" ? "" : "/") + "Vaultkeep.dat").c_str(), &config) == 0) {
                root = at;
                break;
            }
            if (at == "/" || (mounted && at == mount.mountPoint)) break;
            const size_t cut = at.find_last_of('/');
            at = cut == 0 ? std::string("/") : at.substr(0, cut);
        }
    }
    if (root.empty() || root.back() != '/') root += '/';
    out->root = platform::FromUtf8(root);
    out->facts = platform::VolumeFacts();
    out->figuresFound = false;
    out->origin = "none could be read";

    BootSectorKind kind = BootSectorKind::kUnknown;
    if (mounted && mount.source.compare(0, 5, "/dev/") == 0 && ReadBootSector(mount.source, &out->facts, &kind)) {
        out->figuresFound = true;
        out->origin = std::string("read from the ") + BootSectorKindName(kind) + " boot sector of " + mount.source;
        return true;
    }

    struct statfs fs;
    if (statfs(folder.c_str(), &fs) != 0) return true;
    const uint64_t blockBytes = static_cast<uint64_t>(fs.f_bsize);
    const uint64_t blocks = static_cast<uint64_t>(fs.f_blocks);
    if (mounted && IsFatType(mount.fsType)) {
        // Linux counts in clusters here; Windows counts 512-byte sectors on
        // the sticks such drives come from.
        out->facts.sectorsPerCluster = static_cast<uint32_t>(blockBytes / 512);
        out->facts.totalClusters = static_cast<uint32_t>(blocks);
        const bool serial = SerialFromFatIoctl(folder, &out->facts.serialNumber) ||
                            SerialFromUuidLink(mount.source, &out->facts.serialNumber);
        out->figuresFound = true;
        out->origin = "taken from the mounted " + mount.fsType + " file system (the boot sector of " + mount.source +
                      " is not readable)" + (serial ? "" : "; its serial is unknown");
        return true;
    }

    const WineFigures wine = WineFolderFigures(blockBytes, blocks);
    out->facts.sectorsPerCluster = wine.sectorsPerCluster;
    out->facts.totalClusters = wine.totalClusters;
    // Wine reads the hexadecimal digits at the start; a few dozen bytes hold them.
    const std::string serialText = ReadDriveText(root + ".windows-serial", 64);
    uint32_t serial = 0;
    const bool hasSerial = ParseWineSerial(serialText, &serial);
    if (hasSerial) out->facts.serialNumber = serial;
    out->figuresFound = true;
    out->origin = "computed as Wine reports a folder drive on this " + (mounted ? mount.fsType : std::string("host")) +
                  " file system" + (hasSerial ? ", serial from .windows-serial" : "; no .windows-serial, serial 0");
    return true;
}
