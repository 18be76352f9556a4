// The mount's file system, served by libfuse3's single-threaded loop. The drive is
// hostile ground: links are never followed, names that the file list hides or
// that are no plain file names are never shown, and a header is trusted only
// as far as its magic and key id. Plain bytes of a file being written live in
// a copy in the private work folder, with a note beside it from the first
// byte on, so that a mount killed at any moment leaves them for the next
// start to seal.
#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/Mount.h"
#include "cli/Session.h"
#include "cli/ShownText.h"
#include "crypto/Rijndael.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/JobJournal.h"
#include "engine/ScrambledName.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "rules/ListTexts.h"
#include "rules/StoredName.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

bool MountIsBuiltIn() { return true; }

namespace {

constexpr uint64_t kMaxPlainSize = 0xFFFFFFFFull;
constexpr size_t kBlock = 16;
constexpr size_t kCopyChunk = size_t{1} << 20;

int Errno() { return errno ? -errno : -EIO; }

// Feeds a container stream from a thread of its own: CBC enciphering cannot
// be split, so it runs while the next write comes through the kernel.
class StreamFeeder {
public:
    explicit StreamFeeder(std::unique_ptr<ContainerStream> stream) : stream_(std::move(stream)) {}
    ~StreamFeeder() {
        Stop();
        if (stream_) stream_->Abandon();
    }
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    uint64_t pushed() const { return pushed_; }

    // False once the stream has failed.
    bool Push(const char* data, size_t size) {
        if (!thread_.joinable()) {
            // The thread starts with the signals blocked: they must reach the
            // loop's thread, whose read they interrupt, even in the moment
            // before the new thread would block them itself.
            sigset_t all;
            sigset_t previous;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, &previous);
            thread_ = std::thread([this] { Run(); });
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // A few pieces ahead at most: the queue must not hold a whole file.
        changed_.wait(lock, [&] { return failed_ || queuedBytes_ < kMaxQueuedBytes; });
        if (failed_) return false;
        std::vector<uint8_t> piece;
        if (!spare_.empty()) {
            piece = std::move(spare_.back());
            spare_.pop_back();
        }
        piece.assign(data, data + size);
        queuedBytes_ += size;
        queue_.push_back(std::move(piece));
        pushed_ += size;
        changed_.notify_all();
        return true;
    }

    // Waits until every piece is in; the stream then, or null when it failed.
    std::unique_ptr<ContainerStream> Drain() {
        Stop();
        if (failed_ && stream_) stream_->Abandon();
        return failed_ ? nullptr : std::move(stream_);
    }

private:
    static constexpr size_t kMaxQueuedBytes = size_t{8} << 20;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::vector<uint8_t> piece = std::move(queue_.front());
            queue_.pop_front();
            const bool failedBefore = failed_;
            lock.unlock();
            const bool appended = !failedBefore && stream_->Append(piece.data(), piece.size());
            lock.lock();
            if (!appended) failed_ = true;
            queuedBytes_ -= piece.size();
            spare_.push_back(std::move(piece));
            changed_.notify_all();
        }
    }

    // Lets the thread finish the queue, then joins it.
    void Stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    std::unique_ptr<ContainerStream> stream_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> queue_;
    std::vector<std::vector<uint8_t>> spare_;
    size_t queuedBytes_ = 0;
    uint64_t pushed_ = 0;
    bool stop_ = false;
    bool failed_ = false;
    std::thread thread_;
};

// One entry of a drive folder as the mount shows it.
struct Shown {
    std::string diskName;
    bool folder = false;
    bool container = false;
    uint32_t plainSize = 0;
};

struct Listing {
    struct timespec mtime {};
    ino_t inode = 0;
    std::map<std::string, Shown> byName;
};

// A file open through the mount. Every open of a container's path shares
// one, so that readers see what a writer has written; each open of a plain
// file has its own, around its own descriptor.
struct OpenFile {
    std::string path;  // as the mount shows it
    std::string disk;  // the file's place on the drive; may not exist yet
    bool container = true;
    bool onDisk = true;
    uint32_t plainSize = 0;  // the header's, while there is no plain copy
    int diskFd = -1;
    int stagingFd = -1;
    std::string staging;
    bool dirty = false;
    bool unlinked = false;
    bool sealFailed = false;
    int refs = 0;
    // While a new or emptied file is written from start to end, its
    // container is built beside its place as the bytes arrive, so that
    // sealing it is only finishing it. Any other write drops it, and the
    // seal enciphers the plain copy instead.
    std::unique_ptr<StreamFeeder> stream;
};

class MountFs {
public:
    explicit MountFs(const MountOptions& options)
        : root_(platform::ToUtf8(options.driveRoot)), plainNew_(options.plainNew) {
        if (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    }

    // --- lookups ---

    std::string FolderOf(const std::string& path) const {
        const size_t cut = path.rfind('/');
        return cut == 0 || cut == std::string::npos ? std::string("/") : path.substr(0, cut);
    }
    std::string NameOf(const std::string& path) const { return path.substr(path.rfind('/') + 1); }
    std::string Join(const std::string& folder, const std::string& name) const {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }

    // The drive folder a mount folder stands for; false when a component is
    // no folder the mount shows.
    bool FolderDisk(const std::string& path, std::string* disk) {
        std::string at = root_;
        size_t start = 1;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            const std::string name = path.substr(start, end - start);
            const Listing* listing = List(at);
            if (!listing) return false;
            const auto found = listing->byName.find(name);
            if (found == listing->byName.end() || !found->second.folder) return false;
            at += "/" + found->second.diskName;
            start = end + 1;
        }
        *disk = at;
        return true;
    }

    const Listing* List(const std::string& folderDisk) {
        struct stat st;
        if (lstat(folderDisk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
        auto cached = listings_.find(folderDisk);
        if (cached != listings_.end() && cached->second.inode == st.st_ino &&
            cached->second.mtime.tv_sec == st.st_mtim.tv_sec && cached->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
            return &cached->second;
        Listing listing;
        listing.mtime = st.st_mtim;
        listing.inode = st.st_ino;
        DIR* dir = opendir(folderDisk.c_str());
        if (!dir) return nullptr;
        while (const dirent* entry = readdir(dir)) {
            const std::string diskName = entry->d_name;
            if (diskName == "." || diskName == "..") continue;
            const std::u16string wide = platform::FromUtf8(diskName);
            if (IsHiddenListName(wide)) continue;
            const std::string disk = folderDisk + "/" + diskName;
            struct stat item;
            if (lstat(disk.c_str(), &item) != 0) continue;
            // Links are never followed, and devices or pipes are nobody's files.
            if (!S_ISDIR(item.st_mode) && !S_ISREG(item.st_mode)) continue;
            Shown shown;
            shown.diskName = diskName;
            shown.folder = S_ISDIR(item.st_mode);
            std::u16string name = wide;
            if (!shown.folder && ProbeHeader(disk, static_cast<uint64_t>(item.st_size), &name, &shown.plainSize))
                shown.container = true;
            if (IsHiddenListName(name)) continue;
            if (!IsSafeStoredName(name) || platform::FromUtf8(platform::ToUtf8(name)) != name ||
                (!shown.container && platform::ToUtf8(wide) != diskName)) {
                Report(disk, "is not a plain file name", name);
                continue;
            }
            const std::string shownName = platform::ToUtf8(name);
            if (!listing.byName.emplace(shownName, shown).second)
                Report(disk, "names a file shown already", platform::FromUtf8(shownName));
        }
        closedir(dir);
        auto& slot = listings_[folderDisk];
        slot = std::move(listing);
        return &slot;
    }

    void Forget(const std::string& folderDisk) { listings_.erase(folderDisk); }

    // What the probe of the file list accepts, on a descriptor that follows no link.
    bool ProbeHeader(const std::string& disk, uint64_t size, std::u16string* name, uint32_t* plainSize) {
        if (!IsContainerSize(size)) return false;
        if (g_config.scrambleNames() == 1 && disk.rfind(".vxx") == std::string::npos) return false;
        const int fd = open(disk.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        ContainerHeader header;
        const bool ok = ReadHeader(fd, &header);
        close(fd);
        if (!ok) return false;
        *name = DecipherStoredName(header);
        *plainSize = header.plainSize;
        return true;
    }

    bool ReadHeader(int fd, ContainerHeader* header) {
        struct stat st;
        uint8_t bytes[kContainerHeaderBytes];
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if (pread(fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
        return ReadContainerHeader(bytes, sizeof bytes, header) && header->magic == kContainerMagic &&
               header->keyId == g_config.keyId();
    }

    // Both names come from the drive: they reach the terminal without
    // control or bidirectional characters.
    void Report(const std::string& disk, const char* why, const std::u16string& name) {
        if (!reported_.insert(disk).second) return;
        std::fprintf(stderr, "vaultkeep: %s: \"%s\" %s; it is not shown\n", ::Shown(platform::FromUtf8(disk)).c_str(),
                     ::Shown(name).c_str(), why);
    }

    struct Found {
        std::string folderDisk;
        Shown shown;
        OpenFile* open = nullptr;  // a container open through the mount
        std::string disk() const { return folderDisk + "/" + shown.diskName; }
    };

    int Resolve(const std::string& path, Found* found) {
        const auto open = open_.find(path);
        if (!FolderDisk(FolderOf(path), &found->folderDisk)) return -ENOENT;
        if (open != open_.end()) {
            found->open = open->second;
            found->shown.container = true;
            found->shown.diskName = open->second->disk.substr(open->second->disk.rfind('/') + 1);
            return 0;
        }
        const Listing* listing = List(found->folderDisk);
        if (!listing) return -ENOENT;
        const auto item = listing->byName.find(NameOf(path));
        if (item == listing->byName.end()) return -ENOENT;
        found->shown = item->second;
        return 0;
    }

    // A new name given through the mount must be one the mount would show.
    int CheckNewName(const std::string& name) const {
        const std::u16string wide = platform::FromUtf8(name);
        if (platform::ToUtf8(wide) != name || !IsSafeStoredName(wide) || IsHiddenListName(wide)) return -EINVAL;
        if (wide.size() >= kStoredNameUnits) return -ENAMETOOLONG;
        return 0;
    }

    std::string DiskNameFor(const std::string& name) const {
        if (g_config.scrambleNames() != 1) return name;
        return platform::ToUtf8(ScrambledFileName(platform::FromUtf8(name)));
    }

    // --- container bytes ---

    // Deciphers plain bytes [offset, offset + size) of a container, cut at its
    // plain size. CBC needs only the ciphertext block before the first one.
    int ReadSealed(int fd, uint32_t plainSize, char* out, size_t size, uint64_t offset) {
        if (offset >= plainSize) return 0;
        const uint64_t end = std::min<uint64_t>(offset + size, plainSize);
        const uint64_t first = offset / kBlock;
        const uint64_t last = (end + kBlock - 1) / kBlock;
        const size_t blocks = static_cast<size_t>(last - first);
        const size_t chained = blocks + (first > 0 ? 1 : 0);
        sealed_.resize(chained * kBlock);
        if (plain_.size() < blocks * kBlock) plain_.resize(blocks * kBlock);
        const uint64_t from = kContainerHeaderBytes + (first > 0 ? (first - 1) * kBlock : 0);
        size_t got = 0;
        while (got < sealed_.size()) {
            const ssize_t n = pread(fd, sealed_.data() + got, sealed_.size() - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Errno();
            // A payload shorter than its header claims.
            if (n == 0) return -EIO;
            got += static_cast<size_t>(n);
        }
        // A fresh chain for every read: the block before the range, or the
        // file key's first half before the first block.
        cipher_.SetKey(g_vaultKey.fileKey, first > 0 ? sealed_.data() : g_vaultKey.fileKey, 16);
        const uint8_t* blocksIn = sealed_.data() + (first > 0 ? kBlock : 0);
        const size_t skip = static_cast<size_t>(offset - first * kBlock);
        const size_t count = static_cast<size_t>(end - offset);
        if (skip == 0 && count == blocks * kBlock) {
            cipher_.DecryptBuffer(blocksIn, reinterpret_cast<uint8_t*>(out), count, CRijndael::CBC);
        } else {
            cipher_.DecryptBuffer(blocksIn, plain_.data(), blocks * kBlock, CRijndael::CBC);
            std::memcpy(out, plain_.data() + skip, count);
        }
        return static_cast<int>(count);
    }

    bool WriteNote(const OpenFile& file) {
        JobJournal note;
        note.kind = JobJournal::Kind::kSeal;
        note.source = platform::FromUtf8(FolderDiskOrEmpty(FolderOf(file.path)) + "/" + NameOf(file.path));
        note.destination = platform::FromUtf8(file.disk);
        note.keyId = KeyIdOf(g_vaultKey);
        note.processId = platform::CurrentProcessId();
        return WriteJobJournal(platform::FromUtf8(file.staging), note);
    }

    std::string FolderDiskOrEmpty(const std::string& path) {
        std::string disk;
        return FolderDisk(path, &disk) ? disk : root_;
    }

    // The plain copy a write goes to, made on first need: the container's
    // bytes, or nothing for a new or emptied file. Its note goes with it once
    // it is whole: a note on half a copy would have the next start seal that
    // half over the container. An empty copy's note comes first, so that no
    // other run takes the copy for a leftover while this mount runs.
    int EnsureStaging(OpenFile& file, bool copy) {
        if (file.stagingFd >= 0) return 0;
        copy = copy && file.onDisk && file.plainSize > 0;
        file.staging = platform::ToUtf8(NewWorkFilePath(u"Saving"));
        if (!copy && !WriteNote(file)) {
            file.staging.clear();
            return -EIO;
        }
        const int fd = open(file.staging.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = Errno();
            RemoveJobJournal(platform::FromUtf8(file.staging));
            file.staging.clear();
            return error;
        }
        file.stagingFd = fd;
        if (!copy) {
            StartStream(file);
            return 0;
        }
        std::vector<char> chunk(kCopyChunk);
        for (uint64_t done = 0; done < file.plainSize;) {
            const int n = ReadSealed(file.diskFd, file.plainSize, chunk.data(), chunk.size(), done);
            if (n <= 0 || pwrite(fd, chunk.data(), static_cast<size_t>(n), static_cast<off_t>(done)) != n) {
                DropStaging(file);
                return n < 0 ? n : -EIO;
            }
            done += static_cast<uint64_t>(n);
        }
        if (!WriteNote(file)) {
            DropStaging(file);
            return -EIO;
        }
        return 0;
    }

    void StartStream(OpenFile& file) {
        file.stream.reset();
        std::unique_ptr<ContainerStream> stream(new ContainerStream);
        if (stream->Begin(StagingPathBeside(platform::FromUtf8(file.disk))))
            file.stream.reset(new StreamFeeder(std::move(stream)));
    }

    void DropStaging(OpenFile& file) {
        file.stream.reset();
        if (file.stagingFd < 0) return;
        close(file.stagingFd);
        file.stagingFd = -1;
        unlink(file.staging.c_str());
        RemoveJobJournal(platform::FromUtf8(file.staging));
        file.staging.clear();
    }

    // The plain copy becomes the container at its place, by the engine's
    // safe route: written whole beside it, flushed, then moved over it.
    int Seal(OpenFile& file) {
        if (!file.dirty || file.unlinked || file.stagingFd < 0) return 0;
        struct stat st;
        if (fstat(file.stagingFd, &st) != 0) return Errno();
        if (static_cast<uint64_t>(st.st_size) > kMaxPlainSize) return -EFBIG;
        // Through the descriptor: a copy whose name another run removed still
        // holds the only new bytes.
        platform::File plain;
        if (!plain.OpenRead(platform::FromUtf8("/proc/self/fd/" + std::to_string(file.stagingFd))) ||
            !plain.GetTimes(&times_))
            return -EIO;
        times_.creation = times_.lastWrite;
        const platform::Path place = platform::FromUtf8(file.disk);
        const std::u16string storedName = platform::FromUtf8(NameOf(file.path));
        const uint32_t attributes =
            platform::FileExists(place) ? platform::GetAttributes(place) : platform::kAttrArchive;
        platform::Path beside;
        bool placed = false;
        if (file.stream && file.stream->pushed() == static_cast<uint64_t>(st.st_size)) {
            const std::unique_ptr<ContainerStream> stream = file.stream->Drain();
            if (stream) {
                beside = stream->path();
                placed = stream->Finish(storedName, times_) && PutInPlace(beside, place);
                if (!placed) platform::RemoveFile(beside);
            }
        }
        file.stream.reset();
        if (!placed) {
            beside = StagingPathBeside(place);
            bool inMemory = false;
            const auto quiet = [](double) { return true; };
            placed = WriteContainer(plain, static_cast<uint32_t>(st.st_size), storedName, times_, beside, &inMemory,
                                    quiet, quiet) == IoResult::kDone &&
                     PutInPlace(beside, place);
        }
        plain.Close();
        if (placed) platform::SetAttributes(place, attributes & ~platform::kAttrHidden);
        if (!placed) {
            const int error = platform::LastError();
            platform::RemoveFile(beside);
            if (!file.sealFailed)
                std::fprintf(stderr, "vaultkeep: %s could not be encrypted onto the drive (%s); its bytes wait in %s\n",
                             file.path.c_str(), std::strerror(error), file.staging.c_str());
            file.sealFailed = true;
            return error ? -error : -EIO;
        }
        file.sealFailed = false;
        file.dirty = false;
        file.onDisk = true;
        Forget(file.disk.substr(0, file.disk.rfind('/')));
        return 0;
    }

    void Release(OpenFile* file) {
        if (--file->refs > 0) return;
        Seal(*file);
        if (file->diskFd >= 0) close(file->diskFd);
        // A copy that could not be sealed stays with its note for the next start.
        if (!file->sealFailed || file->unlinked) {
            DropStaging(*file);
        } else if (file->stagingFd >= 0) {
            close(file->stagingFd);
        }
        const auto registered = open_.find(file->path);
        if (registered != open_.end() && registered->second == file) open_.erase(registered);
        delete file;
    }

    void SealAll() {
        std::vector<OpenFile*> files;
        for (auto& entry : open_) files.push_back(entry.second);
        for (OpenFile* file : files) {
            file->refs = 1;
            Release(file);
        }
    }

    // --- operations ---

    int GetAttr(const char* path, struct stat* st) {
        const std::string p = path;
        if (p == "/") return lstat(root_.c_str(), st) == 0 ? 0 : Errno();
        Found found;
        const int resolved = Resolve(p, &found);
        if (resolved != 0) return resolved;
        if (found.open) {
            OpenFile& file = *found.open;
            if (file.stagingFd >= 0) {
                if (fstat(file.stagingFd, st) != 0) return Errno();
            } else {
                if (fstat(file.diskFd, st) != 0) return Errno();
                st->st_size = file.plainSize;
            }
            st->st_mode = S_IFREG | 0644;
            st->st_blocks = (st->st_size + 511) / 512;
            return 0;
        }
        if (lstat(found.disk().c_str(), st) != 0) return Errno();
        if (found.shown.container) {
            st->st_size = found.shown.plainSize;
            st->st_blocks = (st->st_size + 511) / 512;
        }
        return 0;
    }

    int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill) {
        std::string folderDisk;
        if (!FolderDisk(path, &folderDisk)) return -ENOENT;
        const Listing* listing = List(folderDisk);
        if (!listing) return -ENOENT;
        fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
        fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
        std::set<std::string> names;
        for (const auto& entry : listing->byName) names.insert(entry.first);
        // Files created through the mount exist before their first seal.
        const std::string folder = path;
        for (const auto& entry : open_)
            if (FolderOf(entry.first) == folder) names.insert(NameOf(entry.first));
        for (const std::string& name : names)
            fill(buffer, name.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
        return 0;
    }

    // A plain file is read and written straight through its descriptor.
    static int HandPlainFile(int fd, fuse_file_info* fi) {
        if (fd < 0) return Errno();
        OpenFile* file = new OpenFile;
        file->container = false;
        file->diskFd = fd;
        file->refs = 1;
        fi->fh = reinterpret_cast<uint64_t>(file);
        return 0;
    }

    int Open(const char* path, fuse_file_info* fi) {
        const std::string p = path;
        Found found;
        const int resolved = Resolve(p, &found);
        if (resolved != 0) return resolved;
        if (found.shown.folder) return -EISDIR;
        const bool writing = (fi->flags & O_ACCMODE) != O_RDONLY;
        if (!found.shown.container) {
            const int fd = open(found.disk().c_str(),
                                (writing ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | (fi->flags & O_TRUNC));
            return HandPlainFile(fd, fi);
        }
        OpenFile* file = found.open;
        if (!file) {
            file = new OpenFile;
            file->path = p;
            file->disk = found.disk();
            file->diskFd = open(file->disk.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            ContainerHeader header;
            if (file->diskFd < 0 || !ReadHeader(file->diskFd, &header)) {
                const int error = file->diskFd < 0 ? Errno() : -EIO;
                if (file->diskFd >= 0) close(file->diskFd);
                delete file;
                return error;
            }
            file->plainSize = header.plainSize;
        }
        if (writing) {
            const bool truncate = (fi->flags & O_TRUNC) != 0;
            const int staged = EnsureStaging(*file, !truncate);
            if (staged != 0) {
                if (!found.open) {
                    close(file->diskFd);
                    delete file;
                }
                return staged;
            }
            if (truncate) {
                if (ftruncate(file->stagingFd, 0) != 0) return Errno();
                file->dirty = true;
                if (!file->stream || file->stream->pushed() != 0) StartStream(*file);
            }
        }
        open_[p] = file;
        ++file->refs;
        fi->fh = reinterpret_cast<uint64_t>(file);
        return 0;
    }

    int Create(const char* path, mode_t mode, fuse_file_info* fi) {
        const std::string p = path;
        const std::string name = NameOf(p);
        const int valid = CheckNewName(name);
        if (valid != 0) return valid;
        Found found;
        if (Resolve(p, &found) == 0) return -EEXIST;
        std::string folderDisk;
        if (!FolderDisk(FolderOf(p), &folderDisk)) return -ENOENT;
        Forget(folderDisk);
        if (plainNew_) {
            const int fd = open((folderDisk + "/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                mode & 0777);
            return HandPlainFile(fd, fi);
        }
        OpenFile* file = new OpenFile;
        file->path = p;
        file->disk = folderDisk + "/" + DiskNameFor(name);
        file->onDisk = false;
        struct stat st;
        // Something the mount does not show already has the container's disk name.
        if (lstat(file->disk.c_str(), &st) == 0) {
            delete file;
            return -EEXIST;
        }
        const int staged = EnsureStaging(*file, false);
        if (staged != 0) {
            delete file;
            return staged;
        }
        file->dirty = true;
        file->refs = 1;
        open_[p] = file;
        fi->fh = reinterpret_cast<uint64_t>(file);
        return 0;
    }

    int Read(char* out, size_t size, off_t offset, fuse_file_info* fi) {
        OpenFile& file = *reinterpret_cast<OpenFile*>(fi->fh);
        const int fd = file.stagingFd >= 0 ? file.stagingFd : file.diskFd;
        if (file.stagingFd >= 0 || !file.container) {
            const ssize_t n = pread(fd, out, size, offset);
            return n < 0 ? Errno() : static_cast<int>(n);
        }
        return ReadSealed(file.diskFd, file.plainSize, out, size, static_cast<uint64_t>(offset));
    }

    int Write(const char* data, size_t size, off_t offset, fuse_file_info* fi) {
        OpenFile& file = *reinterpret_cast<OpenFile*>(fi->fh);
        if (file.container && static_cast<uint64_t>(offset) + size > kMaxPlainSize) return -EFBIG;
        if (file.container) {
            const int staged = EnsureStaging(file, true);
            if (staged != 0) return staged;
        }
        const ssize_t n = pwrite(file.container ? file.stagingFd : file.diskFd, data, size, offset);
        if (n < 0) return Errno();
        file.dirty = true;
        if (file.stream && (static_cast<uint64_t>(offset) != file.stream->pushed() ||
                            !file.stream->Push(data, static_cast<size_t>(n))))
            file.stream.reset();
        return static_cast<int>(n);
    }

    int Truncate(const char* path, off_t size, fuse_file_info* fi) {
        if (static_cast<uint64_t>(size) > kMaxPlainSize) return -EFBIG;
        OpenFile* file = fi ? reinterpret_cast<OpenFile*>(fi->fh) : nullptr;
        if (!file) {
            Found found;
            const int resolved = Resolve(path, &found);
            if (resolved != 0) return resolved;
            if (found.shown.folder) return -EISDIR;
            if (!found.shown.container) {
                const int fd = open(found.disk().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0) return Errno();
                const int result = ftruncate(fd, size) == 0 ? 0 : Errno();
                close(fd);
                return result;
            }
            // Not open: opened for this one change and sealed at once.
            fuse_file_info once{};
            once.flags = O_RDWR;
            const int opened = Open(path, &once);
            if (opened != 0) return opened;
            file = reinterpret_cast<OpenFile*>(once.fh);
            int result = ftruncate(file->stagingFd, size) == 0 ? 0 : Errno();
            if (result == 0) {
                file->dirty = true;
                result = Seal(*file);
            }
            Release(file);
            return result;
        }
        if (!file->container) return ftruncate(file->diskFd, size) == 0 ? 0 : Errno();
        const int staged = EnsureStaging(*file, true);
        if (staged != 0) return staged;
        if (ftruncate(file->stagingFd, size) != 0) return Errno();
        file->dirty = true;
        if (file->stream && static_cast<uint64_t>(size) != file->stream->pushed()) file->stream.reset();
        return 0;
    }

    int ReleaseHandle(fuse_file_info* fi) {
        OpenFile* file = reinterpret_cast<OpenFile*>(fi->fh);
        if (!file->container) {
            close(file->diskFd);
            delete file;
            return 0;
        }
        Release(file);
        return 0;
    }

    int Fsync(fuse_file_info* fi) {
        OpenFile& file = *reinterpret_cast<OpenFile*>(fi->fh);
        if (!file.container) return fsync(file.diskFd) == 0 ? 0 : Errno();
        return Seal(file);
    }

    int Unlink(const char* path) {
        Found found;
        const int resolved = Resolve(path, &found);
        if (resolved != 0) return resolved;
        if (found.shown.folder) return -EISDIR;
        if (found.open) {
            found.open->unlinked = true;
            open_.erase(path);
            if (!found.open->onDisk) return 0;
        }
        Forget(found.folderDisk);
        return unlink(found.disk().c_str()) == 0 ? 0 : Errno();
    }

    int MakeFolder(const char* path) {
        const std::string name = NameOf(path);
        const int valid = CheckNewName(name);
        if (valid != 0) return valid;
        std::string folderDisk;
        if (!FolderDisk(FolderOf(path), &folderDisk)) return -ENOENT;
        Found found;
        if (Resolve(path, &found) == 0) return -EEXIST;
        Forget(folderDisk);
        return mkdir((folderDisk + "/" + name).c_str(), 0755) == 0 ? 0 : Errno();
    }

    int RemoveFolder(const char* path) {
        Found found;
        const int resolved = Resolve(path, &found);
        if (resolved != 0) return resolved;
        if (!found.shown.folder) return -ENOTDIR;
        Forget(found.folderDisk);
        Forget(found.disk());
        return rmdir(found.disk().c_str()) == 0 ? 0 : Errno();
    }

    // A file keeps its bytes and takes the new name, in its header too; a
    // container's disk name follows the stored name as the window's rename
    // makes it.
    int Rename(const char* from, const char* to, unsigned int flags) {
        if (flags & RENAME_EXCHANGE) return -EINVAL;
        const std::string source = from, target = to;
        if (source == target) return 0;
        Found was;
        const int resolved = Resolve(source, &was);
        if (resolved != 0) return resolved;
        const std::string newName = NameOf(target);
        const int valid = CheckNewName(newName);
        if (valid != 0) return valid;
        std::string toFolderDisk;
        if (!FolderDisk(FolderOf(target), &toFolderDisk)) return -ENOENT;
        Found existing;
        const bool exists = Resolve(target, &existing) == 0;
        if (exists && (flags & RENAME_NOREPLACE)) return -EEXIST;
        if (exists && existing.shown.folder != was.shown.folder) return was.shown.folder ? -ENOTDIR : -EISDIR;
        Forget(was.folderDisk);
        Forget(toFolderDisk);

        if (was.shown.folder) {
            // Containers under way lie in the folder by their old path: they are
            // dropped while that path still finds them, and sealed from the plain copies.
            for (auto& entry : open_)
                if (entry.first.compare(0, source.size() + 1, source + "/") == 0) entry.second->stream.reset();
            const std::string newDisk = toFolderDisk + "/" + newName;
            if (rename(was.disk().c_str(), newDisk.c_str()) != 0) return Errno();
            Forget(was.disk());
            MoveOpenFilesBelow(source, target, was.disk(), newDisk);
            return 0;
        }
        const std::string oldDisk = was.disk();
        const std::string newDisk = toFolderDisk + "/" + (was.shown.container ? DiskNameFor(newName) : newName);
        const std::string existingDisk = exists ? existing.disk() : std::string();
        struct stat st;
        // Never over a file the mount does not show.
        if (newDisk != oldDisk && newDisk != existingDisk && lstat(newDisk.c_str(), &st) == 0) return -EEXIST;
        const bool onDisk = !was.open || was.open->onDisk;
        if (onDisk) {
            const platform::Path oldWide = platform::FromUtf8(oldDisk);
            if (was.shown.container && !RewriteStoredName(oldWide, platform::FromUtf8(newName))) return -EIO;
            if (oldDisk != newDisk && rename(oldDisk.c_str(), newDisk.c_str()) != 0) {
                const int error = Errno();
                // A header naming a file its disk name no longer matches would be lost to its scrambled name.
                if (was.shown.container) RewriteStoredName(oldWide, platform::FromUtf8(NameOf(source)));
                return error;
            }
        }
        if (exists) {
            if (existing.open) {
                existing.open->unlinked = true;
                open_.erase(target);
            }
            if (!existingDisk.empty() && existingDisk != newDisk && (!existing.open || existing.open->onDisk))
                unlink(existingDisk.c_str());
        }
        if (was.open) {
            OpenFile* file = was.open;
            open_.erase(source);
            file->path = target;
            file->disk = newDisk;
            open_[target] = file;
            if (file->stagingFd >= 0) WriteNote(*file);
        }
        return 0;
    }

    void MoveOpenFilesBelow(const std::string& from, const std::string& to, const std::string& fromDisk,
                            const std::string& toDisk) {
        std::vector<OpenFile*> moved;
        for (auto it = open_.begin(); it != open_.end();) {
            if (it->first.compare(0, from.size() + 1, from + "/") == 0) {
                moved.push_back(it->second);
                it = open_.erase(it);
            } else {
                ++it;
            }
        }
        for (OpenFile* file : moved) {
            file->path = to + file->path.substr(from.size());
            file->disk = toDisk + file->disk.substr(fromDisk.size());
            open_[file->path] = file;
            if (file->stagingFd >= 0) WriteNote(*file);
        }
    }

    int SetTimes(const char* path, const struct timespec tv[2], fuse_file_info* fi) {
        OpenFile* file = fi ? reinterpret_cast<OpenFile*>(fi->fh) : nullptr;
        Found found;
        if (!file || file->container) {
            const int resolved = Resolve(path, &found);
            if (resolved != 0) return resolved;
            if (found.open) file = found.open;
        }
        if (file && !file->container) return futimens(file->diskFd, tv) == 0 ? 0 : Errno();
        // The plain copy's times are the ones its seal gives the container.
        if (file && file->stagingFd >= 0 && futimens(file->stagingFd, tv) != 0) return Errno();
        if (file && !file->onDisk) return 0;
        return utimensat(AT_FDCWD, found.disk().c_str(), tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : Errno();
    }

    int StatFs(struct statvfs* st) { return statvfs(root_.c_str(), st) == 0 ? 0 : Errno(); }

private:
    std::string root_;
    bool plainNew_;
    CRijndael cipher_;
    std::vector<uint8_t> sealed_, plain_;
    platform::FileTimes times_;
    std::map<std::string, Listing> listings_;
    std::map<std::string, OpenFile*> open_;
    std::set<std::string> reported_;
};

MountFs* g_mount = nullptr;

// Every call arrives on the one thread of fuse_loop, so none needs a lock.
const fuse_operations kOperations = [] {
    fuse_operations ops{};
    ops.init = [](fuse_conn_info* conn, fuse_config* cfg) -> void* {
        conn->want |= FUSE_CAP_ATOMIC_O_TRUNC;
        // An unlinked open file is gone at once, never renamed to a hidden name.
        cfg->hard_remove = 1;
        return nullptr;
    };
    ops.getattr = [](const char* path, struct stat* st, fuse_file_info*) { return g_mount->GetAttr(path, st); };
    ops.readdir = [](const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
        return g_mount->ReadDir(path, buffer, fill);
    };
    ops.open = [](const char* path, fuse_file_info* fi) { return g_mount->Open(path, fi); };
    ops.create = [](const char* path, mode_t mode, fuse_file_info* fi) { return g_mount->Create(path, mode, fi); };
    ops.read = [](const char*, char* out, size_t size, off_t offset, fuse_file_info* fi) {
        return g_mount->Read(out, size, offset, fi);
    };
    ops.write = [](const char*, const char* data, size_t size, off_t offset, fuse_file_info* fi) {
        return g_mount->Write(data, size, offset, fi);
    };
    ops.truncate = [](const char* path, off_t size, fuse_file_info* fi) { return g_mount->Truncate(path, size, fi); };
    ops.release = [](const char*, fuse_file_info* fi) { return g_mount->ReleaseHandle(fi); };
    ops.fsync = [](const char*, int, fuse_file_info* fi) { return g_mount->Fsync(fi); };
    ops.unlink = [](const char* path) { return g_mount->Unlink(path); };
    ops.mkdir = [](const char* path, mode_t) { return g_mount->MakeFolder(path); };
    ops.rmdir = [](const char* path) { return g_mount->RemoveFolder(path); };
    ops.rename = [](const char* from, const char* to, unsigned int flags) { return g_mount->Rename(from, to, flags); };
    ops.utimens = [](const char* path, const struct timespec tv[2], fuse_file_info* fi) {
        return g_mount->SetTimes(path, tv, fi);
    };
    // A FAT drive has no owners or modes to change: copying tools may still ask.
    ops.chmod = [](const char*, mode_t, fuse_file_info*) { return 0; };
    ops.chown = [](const char*, uid_t, gid_t, fuse_file_info*) { return 0; };
    ops.statfs = [](const char*, struct statvfs* st) { return g_mount->StatFs(st); };
    return ops;
}();

}  // namespace

int ServeMount(const MountOptions& options) {
    MountFs fs(options);
    g_mount = &fs;
    const char* argv[] = {"vaultkeep", "-o", "fsname=vaultkeep,subtype=vaultkeep,default_permissions"};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
    // libfuse copies the arguments it parses into memory of its own.
    struct ArgsOwner {
        fuse_args* args;
        ~ArgsOwner() { fuse_opt_free_args(args); }
    } argsOwner{&args};
    fuse* session = fuse_new(&args, &kOperations, sizeof kOperations, nullptr);
    if (!session) {
        ReportError("cannot start the mount");
        return 1;
    }
    if (fuse_mount(session, options.mountPoint.c_str()) != 0) {
        fuse_destroy(session);
        ReportError("cannot mount on " + options.mountPoint +
                    " (is it an empty folder of yours, and fusermount3 installed?)");
        return 1;
    }
    // libfuse installs its handlers only over the default ones; they end the
    // loop, after which what is open is sealed below.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    fuse_set_signal_handlers(fuse_get_session(session));
    std::fprintf(stderr, "vaultkeep: %s is mounted on %s; unmount it with fusermount3 -u %s\n",
                 platform::ToUtf8(options.driveRoot).c_str(), options.mountPoint.c_str(), options.mountPoint.c_str());
    fuse_loop(session);
    fs.SealAll();
    fuse_remove_signal_handlers(fuse_get_session(session));
    fuse_unmount(session);
    fuse_destroy(session);
    g_mount = nullptr;
    return 0;
}
