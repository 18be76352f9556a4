// Files, attributes, free space and volume properties. The core reaches the
// operating system only through this header; one backend per platform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using Path = std::u16string;

#ifdef _WIN32
constexpr char16_t kPathSeparator = u'\\';
// Windows file systems take names in any letter case for one file.
constexpr bool kNamesIgnoreCase = true;
#else
constexpr char16_t kPathSeparator = u'/';
// On a POSIX file system "note.vxx" and "NOTE.VXX" are two files.
constexpr bool kNamesIgnoreCase = false;
#endif

// File attribute bits, with the values the drive's file system stores.
enum : uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrNormal = 0x80,
};
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

uint32_t GetAttributes(const Path& path);
bool SetAttributes(const Path& path, uint32_t attributes);
bool FileExists(const Path& path);
bool RemoveFile(const Path& path);
// When the folder entry a replacement writes must be on the disk.
enum class EntrySync {
    kNow,
    // Before the next file is removed, or the job or the program ends. Only
    // for a replacement within one folder whose old file may stay: the rename
    // is atomic either way, and a folder of small files then waits for the
    // disk once instead of once per file.
    kBeforeNextRemoval,
};
// Puts `from` in the place of `to` in one step: a reader sees either the old
// file or the new one, never a mixture or nothing.
bool ReplaceAtomically(const Path& from, const Path& to, EntrySync sync = EntrySync::kNow);
// Writes the folder entries of deferred replacements to the disk.
void SyncFolderEntries();
// How many folders wait for that.
size_t PendingFolderSyncs();

// File times in 100-nanosecond units since 1601-01-01 (UTC), as Windows keeps them.
struct FileTimes {
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

// The owner of one open file. Every write is checked; Close reports whether
// the data reached the file.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Existing file only, others may still read and write it.
    bool OpenRead(const Path& path);
    // Creates or truncates, others may still read and write it.
    bool Create(const Path& path, uint32_t attributes);
    // Creates a new file only: fails when anything stands at the path, which
    // stays untouched.
    bool CreateNew(const Path& path, uint32_t attributes);
    // Existing file only, for rewriting part of it in place.
    bool OpenReadWrite(const Path& path);
    // Reads until `length` bytes or the end of the file.
    bool Read(void* buffer, size_t length, size_t* got);
    bool Write(const void* data, size_t length);
    bool Seek(uint64_t offset);
    bool Size(uint64_t* size) const;
    bool GetTimes(FileTimes* times) const;
    // Creation time is kept only where the file system has one.
    bool SetTimes(const FileTimes& times);
    bool Flush();
    bool Close();
    bool IsOpen() const { return handle_ != kNoHandle; }
    intptr_t NativeHandle() const { return handle_; }

private:
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;
    Path path_;  // for the fault seam, which fails writes by place
};

// A read-only view of a whole open file. An empty file cannot be mapped.
class MappedView {
public:
    MappedView() = default;
    ~MappedView();
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    bool Map(const File& file);
    void Unmap();
    const uint8_t* data() const { return data_; }
    uint64_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    intptr_t mapping_ = 0;
};

// Copies a whole file, replacing `to`; written, flushed and closed before it
// reports success. On failure a partial `to` is removed.
bool CopyWholeFile(const Path& from, const Path& to);
bool CreateFolder(const Path& path);  // true if it exists afterwards
// The system's temporary folder, ending in the separator.
Path TempFolder();
// One entry of a folder as its listing gives it.
struct FolderEntry {
    std::u16string name;
    bool isFolder = false;
    // A symbolic link or reparse point (junction, mount point): walkers do
    // not follow one, or a link to an ancestor would never end.
    bool isLink = false;
    uint64_t size = 0;       // 0 for folders
    uint64_t lastWrite = 0;  // file time, UTC
    uint32_t attributes = 0;
};
// Every entry of `folder` but "." and ".."; with or without a final
// separator. False when the folder cannot be read; an empty folder is true.
// The entries are read whole first, so what the caller then creates in the
// folder is not met. An entry whose name has no UTF-16 form (a POSIX name
// that is not UTF-8) cannot be reached by any path: it is not among the
// entries, and its folder's path joined with the name as decoded (U+FFFD for
// each bad byte) goes to `unreachable`, so that a walk can say it left it.
bool ReadFolder(const Path& folder, std::vector<FolderEntry>* entries, std::vector<Path>* unreachable = nullptr);
// The names alone; empty when the folder cannot be read.
std::vector<std::u16string> ListFolder(const Path& folder);
bool IsFolder(const Path& path);
// A symbolic link, junction or other reparse point itself, not followed.
bool IsLink(const Path& path);
// The size the folder entry records, without opening the file (so a file
// another program holds open is measured too); 0 for a folder.
bool EntrySize(const Path& path, uint64_t* size);

// Which file is at a path now: a file put in its place by a rename is
// another file even when its times and size were copied over.
struct FileIdentity {
    bool exists = false;
    uint64_t volume = 0;
    uint64_t index = 0;
    uint64_t lastWrite = 0;
    uint64_t size = 0;

    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && volume == other.volume && index == other.index &&
               lastWrite == other.lastWrite && size == other.size;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
FileIdentity IdentityOf(const Path& path);
// An absolute form of the path, resolved against the current directory.
Path FullPath(const Path& path);
// Windows' upper-casing, one UTF-16 unit at a time, the same in every build.
std::u16string UpperCase(const std::u16string& text);

// Bytes available to this user on the volume holding `root`.
bool FreeBytesFor(const Path& root, uint64_t* available);

struct VolumeFacts {
    uint32_t serialNumber = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t totalClusters = 0;
};
// Fields whose query fails stay 0.
VolumeFacts QueryVolume(const Path& root);

// The running program's full path, and the root of the volume it is on
// ("E:\" on Windows, ending in the separator everywhere).
Path ExecutablePath();
Path DriveRootOf(const Path& path);

// The operating system's code for the last failure on this thread, and its text.
uint32_t LastError();
void SetLastError(uint32_t code);
std::u16string SystemMessage(uint32_t code);
// The code a full drive reports; fault injection fails writes with it.
extern const uint32_t kErrorDiskFull;
bool IsDiskFull(uint32_t code);

// A random version-4 GUID as laid out in memory: Data1, Data2, Data3
// little-endian, then the eight bytes of Data4.
bool NewGuid(uint8_t out[16]);

// Ends the process at once with `code`: no clean-up, no library shutdown, as
// a kill does (the fault seam's killed job).
[[noreturn]] void EndProcessAbruptly(int code);

}  // namespace platform
