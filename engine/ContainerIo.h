// Writing and reading whole containers, shared by the jobs. Every function
// writes only to the file it is given; replacing a file on the drive is the
// caller's step, taken once the new file is complete.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "crypto/Rijndael.h"
#include "platform/FileSystem.h"

// Reports bytes done of the current phase; returns false to stop (Cancel).
using ChunkProgress = std::function<bool(double bytesDone)>;

enum class IoResult {
    kDone,
    kCancelled,
    kReadFailed,
    kCreateFailed,
    kWriteFailed,  // platform::LastError() tells why
};

// Payload I/O goes in chunks this large (a multiple of 32).
constexpr size_t kIoChunk = 1 << 20;
// The largest payload enciphered whole in memory. Above it the file goes a
// chunk at a time: the buffer grows with the file, and a file of half the
// free memory would push the machine into swap. bench/memory-threshold.sh
// times both routes at each size on both builds: on an idle machine they are
// level from 1 to 128 MiB (0.89-1.12), and on a busy one streaming wins from
// 16 MiB on, so memory is spent only where it costs nothing.
constexpr uint64_t kMaxInMemoryBytes = uint64_t{4} << 20;
// The bound in force: kMaxInMemoryBytes, unless a bench moves it to time
// both routes at one size.
uint64_t InMemoryLimit();
void SetInMemoryLimit(uint64_t bytes);

// Enciphers `plainSize` bytes of `source` (read from its start) into a new
// container at `target`: header, payload, trailer, times, flushed and closed.
// `inMemory` tells whether the whole file could be held in memory.
IoResult WriteContainer(platform::File& source, uint32_t plainSize, const std::u16string& storedName,
                        const platform::FileTimes& times, const platform::Path& target, bool* inMemory,
                        const ChunkProgress& encrypting, const ChunkProgress& writing);

// Deciphers the container `source` into the plain file `target` (created
// anew), flushed and closed, with the given times.
IoResult WritePlainFile(const platform::Path& source, const platform::Path& target, const platform::FileTimes& times,
                        const ChunkProgress& progress, std::u16string* storedName);

// A container written as its plain bytes arrive in order, for a writer that
// learns the size only at the end: the header goes in last. For the same
// bytes and name the file is the one WriteContainer writes. A stream neither
// finished nor abandoned removes its file.
class ContainerStream {
public:
    ContainerStream() = default;
    ~ContainerStream();
    ContainerStream(const ContainerStream&) = delete;
    ContainerStream& operator=(const ContainerStream&) = delete;

    bool Begin(const platform::Path& target);
    // False when the file cannot be written or would pass 4 GiB - 1.
    bool Append(const uint8_t* plain, size_t length);
    uint64_t plainBytes() const { return enciphered_ + tailLength_; }
    const platform::Path& path() const { return path_; }
    // Padding, trailer, header and times; flushed and closed.
    bool Finish(const std::u16string& storedName, const platform::FileTimes& times);
    void Abandon();

private:
    bool EncipherAndWrite(const uint8_t* plain, size_t length);

    platform::File file_;
    platform::Path path_;
    CRijndael cipher_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t tail_[32] = {};
    size_t tailLength_ = 0;
    uint64_t enciphered_ = 0;
};

// A unique hidden name beside `path`, for a file that will replace it.
platform::Path StagingPathBeside(const platform::Path& path);
bool IsStagingName(const std::u16string& fileName);
// The program's folder under the system's temporary folder, created if missing.
platform::Path WorkFolder();
// A name in the work folder under which a kept copy can wait for the user.
platform::Path KeptCopyPath(const std::u16string& extension);
// A work file of one job's own in the work folder: `stem`, "-", eight random
// hexadecimal digits, ".dat", with neither the file nor its note there yet.
// The window and the command line may run jobs side by side, and a note left
// by an interrupted run waits for the next start: no job writes over another's.
platform::Path NewWorkFilePath(const std::u16string& stem);
// Whether `fileName` names a job's work file: one of today's, or the fixed
// names earlier versions used, which an interrupted run may have left.
bool IsWorkFileName(const std::u16string& fileName);

// Moves `from` over `to` once `from` is complete; clears a read-only `to`
// first. `toAttributes`, when the caller has just read them, spares a look.
bool PutInPlace(const platform::Path& from, const platform::Path& to,
                platform::EntrySync sync = platform::EntrySync::kNow, const uint32_t* toAttributes = nullptr);
// The folder part of a path, with its final separator.
platform::Path FolderOf(const platform::Path& path);
platform::Path FileNameOf(const platform::Path& path);
