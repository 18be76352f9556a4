// POSIX backend of the file layer, for the native build and its tests.
// Read-only maps to the write permission bits; hidden and system live in an
// extended attribute where the file system keeps one, and are dropped otherwise.
#include "platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "platform/Faults.h"
#include "platform/Text.h"

namespace platform {
namespace {

// The extended attribute holds hidden, system and archive as one native-endian uint32_t in the
// user namespace; file systems without user attributes reject it.
const char kDosAttrName[] = "user.vaultkeep.attributes";
// Only these bits pass through the attribute; directory and read-only are derived from the mode
// each time.
constexpr uint32_t kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;

std::string Native(const Path& path) { return ToUtf8(path); }

uint32_t StoredBits(const std::string& path) {
    uint32_t bits = 0;
    // Anything but a full four-byte read, a missing attribute included, counts as no stored bits.
    if (getxattr(path.c_str(), kDosAttrName, &bits, sizeof bits) != static_cast<ssize_t>(sizeof bits)) return 0;
    return bits & kStoredBits;
}

// The attributes of the file `st` describes, without a second lookup of its path.
uint32_t AttributesOf(const std::string& native, const struct stat& st) {
    uint32_t attributes = StoredBits(native);
    if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    // An entry with no bit set reports kAttrNormal rather than zero.
    return attributes ? attributes : kAttrNormal;
}

}  // namespace

uint32_t GetAttributes(const Path& path) {
    const std::string native = Native(path);
    struct stat st;
    // stat follows links, so a link reports its target's attributes; errno becomes the last error.
    if (stat(native.c_str(), &st) != 0) {
        SetLastError(errno);
        return kInvalidAttributes;
    }
    return AttributesOf(native, st);
}

bool SetAttributes(const Path& path, uint32_t attributes) {
    const std::string native = Native(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        SetLastError(errno);
        return false;
    }
    const mode_t old = st.st_mode & 07777;
    // Read-only clears all three write bits, writable restores only the owner's: 0664 set
    // read-only becomes 0444, and cleared again becomes 0644, not 0664.
    const mode_t mode = (attributes & kAttrReadOnly) ? (old & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (old | S_IWUSR);
    // chmod is skipped when the mode already matches, so a call that changes no mode bit never
    // needs the right to chmod.
    if (mode != old && chmod(native.c_str(), mode) != 0) {
        SetLastError(errno);
        return false;
    }
    // The stored bits are replaced, not merged: a call without kAttrHidden clears hidden.
    const uint32_t bits = attributes & kStoredBits;
    setxattr(native.c_str(), kDosAttrName, &bits, sizeof bits, 0);  // best effort, see above
    return true;
}

bool FileExists(const Path& path) {
    struct stat st;
    // Folders count as not existing; links are followed, so a dangling one gives false.
    return stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

std::string FolderOf(const std::string& native) {
    const size_t slash = native.rfind('/');
    // Keeps the trailing slash: "/a/b.dat" gives "/a/", and a bare name gives ".".
    return slash == std::string::npos ? "." : native.substr(0, slash + 1);
}

void SyncFolder(const std::string& folder) {
    // Failures to open or sync the folder are ignored; nothing is reported.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

std::mutex g_pendingMutex;
// A set, so any number of deferred replacements in one folder cost one folder sync.
std::set<std::string> g_pendingFolders;

// A program that ends normally leaves no replacement only in memory.
struct SyncAtExit {
    // Static destructors do not run after _exit, so an abrupt end leaves queued folders unsynced.
    ~SyncAtExit() { SyncFolderEntries(); }
} g_syncAtExit;

}  // namespace

void SyncFolderEntries() {
    std::set<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        // The set is taken whole under the lock and synced after it is released, so other threads
        // can queue folders during the slow fsyncs; those wait for the next call.
        folders.swap(g_pendingFolders);
    }
    for (const std::string& folder : folders) SyncFolder(folder);
}

size_t PendingFolderSyncs() {
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    return g_pendingFolders.size();
}

bool RemoveFile(const Path& path) {
    // A removal may be the last copy of what a deferred replacement put in
    // place elsewhere: that entry reaches the disk first.
    SyncFolderEntries();
    if (unlink(Native(path).c_str()) != 0) {
        SetLastError(errno);
        return false;
    }
    return true;
}

bool ReplaceAtomically(const Path& from, const Path& to, EntrySync sync) {
    // A simulated full disk fails before the rename, leaving both names as they were.
    if (!faults::AllowWrite(to)) {
        SetLastError(kErrorDiskFull);
        return false;
    }
    // rename replaces an existing `to` in one step on one file system; across file systems it
    // fails with EXDEV.
    if (rename(Native(from).c_str(), Native(to).c_str()) != 0) {
        SetLastError(errno);
        return false;
    }
    // The rename is durable only once the folder entry is on disk.
    const std::string folder = FolderOf(Native(to));
    // Deferring needs both names in one folder, compared as text: "./a" and "a" count as different
    // folders and are synced at once.
    if (sync == EntrySync::kBeforeNextRemoval && FolderOf(Native(from)) == folder) {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        g_pendingFolders.insert(folder);
    } else {
        SyncFolder(folder);
    }
    return true;
}

File::~File() {
    // Errors from close are lost here; Close reports them.
    if (IsOpen()) close(static_cast<int>(handle_));
}

// Only regular files open: a FIFO or a device named like a container would
// block a read (or never end one), and a drive may carry anything. The open
// itself does not wait for a FIFO's writer.
bool File::OpenRead(const Path& path) {
    Close();
    const int fd = open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno);
        return false;
    }
    struct stat st;
    // The type is checked on the open descriptor, not the path, so the entry found is the one
    // tested; errno is replaced by EINVAL.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(EINVAL);
        return false;
    }
    // O_NONBLOCK only kept the open from hanging on a FIFO; on the regular
    // file it now is, reads and writes ignore it.
    handle_ = fd;
    path_ = path;
    return true;
}

bool File::Create(const Path& path, uint32_t attributes) {
    Close();
    const std::string native = Native(path);
    // What stands at the path goes, and the file is made anew: a link planted
    // under a name the program writes (Vaultkeep.new, say) is removed, never
    // written through.
    unlink(native.c_str());
    // The unlink's result is ignored, a missing file included; O_EXCL and O_NOFOLLOW in CreateNew
    // then fail if something reappears at the path in between.
    return CreateNew(path, attributes);
}

bool File::CreateNew(const Path& path, uint32_t attributes) {
    Close();
    // 0644 is reduced by the process umask; O_EXCL makes any existing entry, link or not, an
    // error.
    const int fd = open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(errno);
        return false;
    }
    handle_ = fd;
    const uint32_t bits = attributes & kStoredBits;
    // kAttrReadOnly has no effect here; SetAttributes applies it to the mode.
    fsetxattr(fd, kDosAttrName, &bits, sizeof bits, 0);
    path_ = path;
    return true;
}

// Same checks as OpenRead, with the descriptor open for reading and writing at offset zero.
bool File::OpenReadWrite(const Path& path) {
    Close();
    const int fd = open(Native(path).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(EINVAL);
        return false;
    }
    // O_NONBLOCK only kept the open from hanging on a FIFO; on the regular
    // file it now is, reads and writes ignore it.
    handle_ = fd;
    path_ = path;
    return true;
}

bool File::Seek(uint64_t offset) {
    // The offset counts from the start; a position past the end is allowed, and a later write
    // leaves a gap.
    if (lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
        SetLastError(errno);
        return false;
    }
    return true;
}

bool File::Size(uint64_t* size) const {
    struct stat st;
    if (fstat(static_cast<int>(handle_), &st) != 0) {
        SetLastError(errno);
        return false;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

namespace {
// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDelta = 11644473600ull;

uint64_t ToFileTime(const struct timespec& ts) {
    // Seconds shifted to 1601 and scaled to 100-ns units, with nanoseconds truncated to them: the
    // Unix epoch maps to 116444736000000000.
    return (static_cast<uint64_t>(ts.tv_sec) + kEpochDelta) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

struct timespec FromFileTime(uint64_t t) {
    struct timespec ts;
    // Inverse of ToFileTime down to 100 ns; the remainder supplies the nanoseconds.
    ts.tv_sec = static_cast<time_t>(t / 10000000ull - kEpochDelta);
    ts.tv_nsec = static_cast<long>((t % 10000000ull) * 100);
    return ts;
}
}  // namespace

bool File::GetTimes(FileTimes* times) const {
    struct stat st;
    if (fstat(static_cast<int>(handle_), &st) != 0) {
        SetLastError(errno);
        return false;
    }
    times->lastAccess = ToFileTime(st.st_atim);
    times->lastWrite = ToFileTime(st.st_mtim);
    times->creation = times->lastWrite;  // no birth time through fstat
    return true;
}

bool File::SetTimes(const FileTimes& times) {
    // futimens takes access time first and write time second; the creation time in `times` has no
    // slot and is dropped.
    const struct timespec ts[2] = {FromFileTime(times.lastAccess), FromFileTime(times.lastWrite)};
    if (futimens(static_cast<int>(handle_), ts) != 0) {
        SetLastError(errno);
        return false;
    }
    return true;
}

bool File::Read(void* buffer, size_t length, size_t* got) {
    *got = 0;
    char* out = static_cast<char*>(buffer);
    while (*got < length) {
        // read may return fewer bytes than asked before the end, so the loop continues;
        // interrupted calls retry.
        const ssize_t n = read(static_cast<int>(handle_), out + *got, length - *got);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetLastError(errno);
            return false;
        }
        // End of file: true with *got below length; on an error *got still counts the bytes
        // already read.
        if (n == 0) break;
        *got += static_cast<size_t>(n);
    }
    return true;
}

bool File::Write(const void* data, size_t length) {
    // The simulated-full check runs once per call, before any byte is written.
    if (!faults::AllowWrite(path_)) {
        SetLastError(kErrorDiskFull);
        return false;
    }
    const char* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(static_cast<int>(handle_), in + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetLastError(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::Flush() {
    if (!faults::AllowWrite(path_)) {
        SetLastError(kErrorDiskFull);
        return false;
    }
    // fsync pushes the file's data and metadata to disk; its folder entry is left to
    // ReplaceAtomically and SyncFolder.
    if (fsync(static_cast<int>(handle_)) != 0) {
        SetLastError(errno);
        return false;
    }
    return true;
}

bool File::Close() {
    if (!IsOpen()) return true;
    const int fd = static_cast<int>(handle_);
    // The handle is cleared before close, so a failing close never leaves the descriptor for the
    // destructor to close again.
    handle_ = kNoHandle;
    if (close(fd) != 0) {
        SetLastError(errno);
        return false;
    }
    return true;
}

MappedView::~MappedView() { Unmap(); }

bool MappedView::Map(const File& file) {
    Unmap();
    uint64_t size = 0;
    // Empty files are refused, as mmap cannot map zero bytes, and so are sizes beyond the address
    // space; these paths return false without setting a last error.
    if (faults::MappingsDenied() || !file.Size(&size) || size == 0 || size > SIZE_MAX) return false;
    // A private read-only mapping; it stays valid after the file is closed.
    void* p =
        mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, static_cast<int>(file.NativeHandle()), 0);
    if (p == MAP_FAILED) {
        SetLastError(errno);
        return false;
    }
    data_ = static_cast<const uint8_t*>(p);
    size_ = size;
    return true;
}

void MappedView::Unmap() {
    // Clearing data_ makes a second Unmap, or the destructor after one, do nothing.
    if (data_) munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_));
    data_ = nullptr;
    size_ = 0;
}

bool CreateFolder(const Path& path) {
    const std::string native = Native(path);
    if (mkdir(native.c_str(), 0755) == 0) return true;
    struct stat st;
    // An existing file of that name gives false, as does any other mkdir failure; no last error is
    // set.
    return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Path TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    // TMPDIR when set and not empty, else /tmp; the result always ends in a slash so a name can be
    // appended directly.
    std::string folder = dir && *dir ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return FromUtf8(folder);
}

bool ReadFolder(const Path& folder, std::vector<FolderEntry>* entries, std::vector<Path>* unreachable) {
    entries->clear();
    if (unreachable) unreachable->clear();
    Path prefix = folder;
    if (!prefix.empty() && prefix.back() != u'/') prefix += u'/';
    DIR* dir = opendir(Native(prefix).c_str());
    if (!dir) {
        SetLastError(errno);
        return false;
    }
    while (const dirent* found = readdir(dir)) {
        const std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = FromUtf8(name);
        // A name that is not valid UTF-8 decodes with U+FFFD and no longer converts back to its
        // bytes, so it could not be opened by its converted name; it is reported as unreachable
        // instead.
        if (ToUtf8(entry.name) != name) {
            if (unreachable) unreachable->push_back(prefix + entry.name);
            continue;
        }
        const std::string native = Native(prefix + entry.name);
        struct stat st;
        // An entry removed between readdir and lstat is skipped silently.
        if (lstat(native.c_str(), &st) != 0) continue;
        entry.isLink = S_ISLNK(st.st_mode);
        // A link is described by what it points to; a dangling one is left out.
        if (entry.isLink && stat(native.c_str(), &st) != 0) continue;
        entry.isFolder = S_ISDIR(st.st_mode);
        // For links, size and time come from the target; folders report size 0.
        entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
        entry.lastWrite = ToFileTime(st.st_mtim);
        entry.attributes = AttributesOf(native, st);
        entries->push_back(entry);
    }
    closedir(dir);
    return true;
}

std::vector<std::u16string> ListFolder(const Path& folder) {
    std::vector<std::u16string> names;
    DIR* dir = opendir(Native(folder).c_str());
    // Unlike ReadFolder, an unopenable folder and an empty one both give an empty list, and names
    // are neither round-trip checked nor stat'ed.
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(FromUtf8(name));
    }
    closedir(dir);
    return names;
}

bool IsFolder(const Path& path) {
    struct stat st;
    return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// IsFolder follows links; IsLink looks at the entry itself.
bool IsLink(const Path& path) {
    struct stat st;
    return lstat(Native(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool EntrySize(const Path& path, uint64_t* size) {
    struct stat st;
    if (stat(Native(path).c_str(), &st) != 0) {
        SetLastError(errno);
        return false;
    }
    *size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    return true;
}

FileIdentity IdentityOf(const Path& path) {
    FileIdentity identity;
    struct stat st;
    // A missing path leaves the identity default-constructed, with exists not set here.
    if (stat(Native(path).c_str(), &st) != 0) return identity;
    identity.exists = true;
    // Device and inode name the file itself, so two paths to one file, or a renamed file, give the
    // same pair.
    identity.volume = static_cast<uint64_t>(st.st_dev);
    identity.index = static_cast<uint64_t>(st.st_ino);
    identity.lastWrite = ToFileTime(st.st_mtim);
    identity.size = static_cast<uint64_t>(st.st_size);
    return identity;
}

Path FullPath(const Path& path) {
    if (!path.empty() && path[0] == u'/') return path;
    char cwd[PATH_MAX];
    // If the working folder cannot be read the path comes back still relative; no "." or ".." is
    // resolved.
    if (!getcwd(cwd, sizeof cwd)) return path;
    return FromUtf8(cwd) + u"/" + path;
}

}  // namespace platform
