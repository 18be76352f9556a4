/*
 * Turns plain files into containers and back, and names the temporary files the jobs write.
 * WriteContainer picks one of three routes: a small file is read, enciphered and written as one
 * buffer; a file within InMemoryLimit is mapped and enciphered whole before writing; anything else
 * goes a chunk at a time. WritePlainFile reverses any of them, and ContainerStream builds the same
 * layout when the size is known only at the end. The WriteContainer and WritePlainFile routes
 * create their target through PendingFile, and ContainerStream removes its own, so a failure or
 * cancel leaves no partial file.
 */
#include "engine/ContainerIo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "crypto/Rijndael.h"
#include "engine/Container.h"
#include "engine/PageToucher.h"
#include "platform/WorkFolder.h"
#include "vault/VaultKey.h"

namespace {

// The payload alignment: every payload length is rounded up to it.
constexpr uint64_t kBlock = 32;

// Atomic because a bench may move the limit while a job reads it.
std::atomic<uint64_t> g_inMemoryLimit{kMaxInMemoryBytes};

// For example 100 gives 128, 32 stays 32 and 0 stays 0.
uint64_t RoundUp32(uint64_t n) { return (n + kBlock - 1) / kBlock * kBlock; }

// Writing and reading key their ciphers through this one call, so a container written by any route
// deciphers with WritePlainFile.
void KeyPayloadCipher(CRijndael& cipher) { cipher.SetKey(g_vaultKey.fileKey, g_vaultKey.fileKey, 16); }

// Returns null instead of throwing when the size does not fit size_t or memory runs out; callers
// fall back to another route or report kReadFailed.
std::unique_ptr<uint8_t[]> TryAllocate(uint64_t bytes) {
    if (bytes > SIZE_MAX) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
}

// A file being written that is removed unless it was completed.
class PendingFile {
public:
    explicit PendingFile(const platform::Path& path) : path_(path) {}
    // Closes, clears the hidden attribute and deletes an unfinished file, then restores the last
    // error so the caller's failure report still tells the first cause.
    ~PendingFile() {
        if (!completed_) {
            const uint32_t error = platform::LastError();
            file.Close();
            platform::SetAttributes(path_, platform::kAttrNormal);
            platform::RemoveFile(path_);
            platform::SetLastError(error);
        }
    }
    // The path is a fresh random name nearly always: whatever stands there
    // is cleared only when the exclusive creation meets it.
    bool Create() {
        return file.CreateNew(path_, platform::kAttrHidden) || file.Create(path_, platform::kAttrHidden);
    }
    // Times are set before the flush; completed_ stays false if flushing or closing fails, so the
    // destructor still removes the file.
    bool Finish(const platform::FileTimes& times) {
        file.SetTimes(times);
        completed_ = file.Flush() && file.Close();
        return completed_;
    }

    platform::File file;

private:
    platform::Path path_;
    bool completed_ = false;
};

// Enciphers the whole payload into memory first, so that a mapping can be
// read at its own pace and the write goes out in large pieces.
IoResult EncipherInMemory(const uint8_t* plain, uint32_t plainSize, uint8_t* out, CRijndael& cipher,
                          const ChunkProgress& progress) {
    const uint64_t total = RoundUp32(plainSize);
    // The loop waits on the toucher for each chunk's range of out before enciphering into it.
    PageToucher toucher(out, static_cast<size_t>(total));
    for (uint64_t done = 0; done < total;) {
        const uint64_t chunk = std::min<uint64_t>(kIoChunk, total - done);
        toucher.WaitFor(static_cast<size_t>(done + chunk));
        // True only for the last chunk of a size that is not a multiple of 32: for plainSize 100,
        // total is 128, so 100 bytes are copied, 28 zeroed and all 128 enciphered in place.
        if (done + chunk > plainSize) {
            // The last piece: pad with zeros rather than read past the mapping.
            std::memset(out + done, 0, static_cast<size_t>(chunk));
            std::memcpy(out + done, plain + done, static_cast<size_t>(plainSize - done));
            cipher.EncryptBuffer(out + done, out + done, static_cast<size_t>(chunk), CRijndael::CBC);
        } else {
            // Whole chunks are enciphered straight from the mapping into out.
            cipher.EncryptBuffer(plain + done, out + done, static_cast<size_t>(chunk), CRijndael::CBC);
        }
        done += chunk;
        // A false return stops with kCancelled before any target file exists.
        if (!progress(static_cast<double>(done))) return IoResult::kCancelled;
    }
    return IoResult::kDone;
}

}  // namespace

uint64_t InMemoryLimit() { return g_inMemoryLimit; }
void SetInMemoryLimit(uint64_t bytes) { g_inMemoryLimit = bytes; }

IoResult WriteContainer(platform::File& source, uint32_t plainSize, const std::u16string& storedName,
                        const platform::FileTimes& times, const platform::Path& target, bool* inMemory,
                        const ChunkProgress& encrypting, const ChunkProgress& writing) {
    uint8_t header[kContainerHeaderBytes];
    // The header is built first with the plain size and the current vault's key id; every route
    // writes the same bytes.
    BuildContainerHeader(header, plainSize, KeyIdOf(g_vaultKey), storedName);
    CRijndael cipher;
    KeyPayloadCipher(cipher);
    const uint64_t padded = RoundUp32(plainSize);
    // Example: plainSize 100 pads to 128, header and payload make 680, a multiple of 17, so the
    // trailer is a full 17 bytes and the file 697; the trailer is never 0.
    const uint32_t trailer = TrailerSize(kContainerHeaderBytes + padded);
    // The trailer is at most 17 bytes, so 32 zeros always cover it.
    static const uint8_t kZeros[32] = {};

    // A small file is read, enciphered and written in one piece: for a folder
    // of small files, the mapping and the separate writes of header, payload
    // and trailer were most of the work.
    if (plainSize > 0 && padded <= kIoChunk && padded <= InMemoryLimit()) {
        // Header, padded payload and trailer in one buffer, written with a single Write.
        const size_t total = sizeof header + static_cast<size_t>(padded) + trailer;
        std::unique_ptr<uint8_t[]> whole = TryAllocate(total);
        if (whole) {
            *inMemory = true;
            uint8_t* payload = whole.get() + sizeof header;
            size_t got = 0;
            // A file that shrinks while it is read would leave the header's size wrong.
            if (!source.Seek(0) || !source.Read(payload, plainSize, &got) || got != plainSize)
                return IoResult::kReadFailed;
            std::memcpy(whole.get(), header, sizeof header);
            // Zeroes the padding and the trailer together; only the padded payload is enciphered,
            // so the trailer stays zero.
            std::memset(payload + plainSize, 0, total - sizeof header - plainSize);
            cipher.EncryptBuffer(payload, payload, static_cast<size_t>(padded), CRijndael::CBC);
            if (!encrypting(static_cast<double>(padded))) return IoResult::kCancelled;
            // The target is created only after enciphering, so a cancel during encipherment leaves
            // nothing on disk.
            PendingFile out(target);
            if (!out.Create()) return IoResult::kCreateFailed;
            if (!out.file.Write(whole.get(), total)) return IoResult::kWriteFailed;
            if (!writing(static_cast<double>(padded))) return IoResult::kCancelled;
            return out.Finish(times) ? IoResult::kDone : IoResult::kWriteFailed;
        }
    }

    platform::MappedView view;
    std::unique_ptr<uint8_t[]> buffer;
    // The size check stops a mapping shorter than the header's plain size from being read past its
    // end.
    if (plainSize > 0 && padded <= InMemoryLimit() && view.Map(source) && view.size() >= plainSize)
        buffer = TryAllocate(padded);
    *inMemory = buffer != nullptr;

    if (*inMemory) {
        const IoResult enciphered = EncipherInMemory(view.data(), plainSize, buffer.get(), cipher, encrypting);
        // The mapping is released before the target is created and written.
        view.Unmap();
        if (enciphered != IoResult::kDone) return enciphered;
        PendingFile out(target);
        if (!out.Create()) return IoResult::kCreateFailed;
        if (!out.file.Write(header, sizeof header)) return IoResult::kWriteFailed;
        for (uint64_t done = 0; done < padded;) {
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kIoChunk, padded - done));
            if (!out.file.Write(buffer.get() + done, chunk)) return IoResult::kWriteFailed;
            done += chunk;
            if (!writing(static_cast<double>(done))) return IoResult::kCancelled;
        }
        if (!out.file.Write(kZeros, trailer) || !out.Finish(times)) return IoResult::kWriteFailed;
        return IoResult::kDone;
    }

    // Also the route of an empty file: the loop is skipped and only the header and a 9-byte
    // trailer are written, since 552 mod 17 is 8.
    view.Unmap();
    std::unique_ptr<uint8_t[]> in = TryAllocate(kIoChunk), enciphered = TryAllocate(kIoChunk);
    // Allocation failure is reported as kReadFailed.
    if (!in || !enciphered) return IoResult::kReadFailed;
    PendingFile out(target);
    if (!out.Create()) return IoResult::kCreateFailed;
    if (!out.file.Write(header, sizeof header)) return IoResult::kWriteFailed;
    // Reads start from the beginning regardless of where earlier attempts left the file.
    if (!source.Seek(0)) return IoResult::kReadFailed;
    for (uint64_t done = 0; done < plainSize;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kIoChunk, plainSize - done));
        size_t got = 0;
        // A file that shrinks while it is read would leave the header's size wrong.
        if (!source.Read(in.get(), want, &got) || got != want) return IoResult::kReadFailed;
        // kIoChunk is a multiple of 32, so only the last chunk needs padding: 2^20 + 100 bytes go
        // as one full chunk and then 100 bytes padded to 128.
        const size_t padded = static_cast<size_t>(RoundUp32(got));
        std::memset(in.get() + got, 0, padded - got);
        cipher.EncryptBuffer(in.get(), enciphered.get(), padded, CRijndael::CBC);
        if (!out.file.Write(enciphered.get(), padded)) return IoResult::kWriteFailed;
        done += got;
        // This route reports plain bytes to encrypting and never calls writing.
        if (!encrypting(static_cast<double>(done))) return IoResult::kCancelled;
    }
    if (!out.file.Write(kZeros, trailer) || !out.Finish(times)) return IoResult::kWriteFailed;
    return IoResult::kDone;
}

// Reads the header, gives back the stored name, then deciphers the rest chunk by chunk and keeps
// exactly the header's plain size, dropping the padding and trailer. Neither the magic nor the key
// id is checked here.
IoResult WritePlainFile(const platform::Path& source, const platform::Path& target, const platform::FileTimes& times,
                        const ChunkProgress& progress, std::u16string* storedName) {
    platform::File in;
    if (!in.OpenRead(source)) return IoResult::kReadFailed;
    uint8_t header[kContainerHeaderBytes];
    size_t got = 0;
    if (!in.Read(header, sizeof header, &got) || got != sizeof header) return IoResult::kReadFailed;
    ContainerHeader fields;
    if (!ReadContainerHeader(header, sizeof header, &fields)) return IoResult::kReadFailed;
    if (storedName) *storedName = DecipherStoredName(fields);

    std::unique_ptr<uint8_t[]> sealed = TryAllocate(kIoChunk), plain = TryAllocate(kIoChunk);
    if (!sealed || !plain) return IoResult::kReadFailed;
    CRijndael cipher;
    KeyPayloadCipher(cipher);
    PendingFile out(target);
    if (!out.Create()) return IoResult::kCreateFailed;
    uint64_t remaining = fields.plainSize;
    double done = 0;
    while (remaining > 0) {
        // The last read holds payload and trailer together: for plainSize 100 it gets 128 + 17 =
        // 145 bytes, padded to 160 and deciphered, of which 100 are kept.
        if (!in.Read(sealed.get(), kIoChunk, &got)) return IoResult::kReadFailed;
        // End of file before the plain size is reached leaves remaining above zero.
        if (got == 0) break;
        const size_t padded = static_cast<size_t>(RoundUp32(got));
        std::memset(sealed.get() + got, 0, padded - got);
        cipher.DecryptBuffer(sealed.get(), plain.get(), padded, CRijndael::CBC);
        const size_t keep = static_cast<size_t>(std::min<uint64_t>(remaining, padded));
        if (!out.file.Write(plain.get(), keep)) return IoResult::kWriteFailed;
        remaining -= keep;
        // Progress counts deciphered bytes, padding and trailer included.
        done += static_cast<double>(padded);
        if (!progress(done)) return IoResult::kCancelled;
    }
    // A container cut short must not pass for a complete plain file.
    if (remaining > 0) return IoResult::kReadFailed;
    if (!out.Finish(times)) return IoResult::kWriteFailed;
    return IoResult::kDone;
}

// A stream neither finished nor abandoned deletes its file here; Finish clears path_ so a finished
// one is kept.
ContainerStream::~ContainerStream() { Abandon(); }

// An earlier stream on this object is abandoned first. path_ is set only once the file exists, so
// Abandon never removes a file this stream did not create.
bool ContainerStream::Begin(const platform::Path& target) {
    Abandon();
    static const uint8_t kPlaceholder[kContainerHeaderBytes] = {};
    buffer_ = TryAllocate(kIoChunk);
    if (!buffer_ || !file_.Create(target, 0)) return false;
    path_ = target;
    KeyPayloadCipher(cipher_);
    tailLength_ = 0;
    enciphered_ = 0;
    // The header needs the size: its place is held until the end.
    if (file_.Write(kPlaceholder, sizeof kPlaceholder)) return true;
    Abandon();
    return false;
}

// length must fit buffer_, one kIoChunk: Append passes at most that and Finish at most 32.
// enciphered_ counts enciphered bytes, padding included.
bool ContainerStream::EncipherAndWrite(const uint8_t* plain, size_t length) {
    cipher_.EncryptBuffer(plain, buffer_.get(), length, CRijndael::CBC);
    if (!file_.Write(buffer_.get(), length)) return false;
    enciphered_ += length;
    return true;
}

bool ContainerStream::Append(const uint8_t* plain, size_t length) {
    // The header stores the plain size in 32 bits.
    if (!file_.IsOpen() || plainBytes() + length > 0xFFFFFFFFull) return false;
    constexpr size_t kCipherBlock = 16;
    // Bytes short of a 16-byte block wait in tail_: with 10 waiting and 20 appended, 6 complete a
    // block that is enciphered, and the other 14 wait.
    if (tailLength_ > 0) {
        const size_t take = std::min(kCipherBlock - tailLength_, length);
        std::memcpy(tail_ + tailLength_, plain, take);
        tailLength_ += take;
        plain += take;
        length -= take;
        if (tailLength_ < kCipherBlock) return true;
        tailLength_ = 0;
        if (!EncipherAndWrite(tail_, kCipherBlock)) return false;
    }
    while (length >= kCipherBlock) {
        // Whole blocks only, at most one kIoChunk per write.
        const size_t chunk = std::min(kIoChunk, length / kCipherBlock * kCipherBlock);
        if (!EncipherAndWrite(plain, chunk)) return false;
        plain += chunk;
        length -= chunk;
    }
    std::memcpy(tail_, plain, length);
    tailLength_ = length;
    return true;
}

bool ContainerStream::Finish(const std::u16string& storedName, const platform::FileTimes& times) {
    if (!file_.IsOpen()) return false;
    const uint64_t plainSize = plainBytes();
    // The last block and the padding to 32 bytes, zeros as WriteContainer pads.
    const size_t last = static_cast<size_t>(RoundUp32(plainSize) - enciphered_);
    std::memset(tail_ + tailLength_, 0, sizeof tail_ - tailLength_);
    static const uint8_t kZeros[32] = {};
    uint8_t header[kContainerHeaderBytes];
    BuildContainerHeader(header, static_cast<uint32_t>(plainSize), KeyIdOf(g_vaultKey), storedName);
    const bool written = (last == 0 || EncipherAndWrite(tail_, last)) &&
                         file_.Write(kZeros, TrailerSize(kContainerHeaderBytes + enciphered_)) && file_.Seek(0) &&
                         file_.Write(header, sizeof header);
    file_.SetTimes(times);
    if (!written || !file_.Flush() || !file_.Close()) {
        Abandon();
        return false;
    }
    // Clearing the path keeps the finished file from removal by the destructor or a later Begin.
    path_.clear();
    return true;
}

// Removes the file only when path_ names one this stream created.
void ContainerStream::Abandon() {
    file_.Close();
    if (!path_.empty()) platform::RemoveFile(path_);
    path_.clear();
    tailLength_ = 0;
    enciphered_ = 0;
}

namespace {
// The first four bytes of a new GUID as eight lowercase hex digits, high nibble first.
std::u16string RandomHex8() {
    uint8_t bytes[16] = {};
    platform::NewGuid(bytes);
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out;
    for (int i = 0; i < 4; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

const char16_t kStagingPrefix[] = u"~vk";
const char16_t kStagingSuffix[] = u".tmp";
}  // namespace

// A path with no separator has no folder part, so a staging path beside it is the bare name. For
// example "C:\a\b.txt" gives "C:\a\".
platform::Path FolderOf(const platform::Path& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == platform::Path::npos ? platform::Path() : path.substr(0, cut + 1);
}

platform::Path FileNameOf(const platform::Path& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == platform::Path::npos ? path : path.substr(cut + 1);
}

platform::Path StagingPathBeside(const platform::Path& path) {
    return FolderOf(path) + kStagingPrefix + RandomHex8() + kStagingSuffix;
}

bool IsStagingName(const std::u16string& fileName) {
    // Lengths without the terminator: 3 for the prefix, 4 for the suffix, so a staging name is 15
    // units.
    const size_t prefix = sizeof kStagingPrefix / sizeof(char16_t) - 1;
    const size_t suffix = sizeof kStagingSuffix / sizeof(char16_t) - 1;
    if (fileName.size() != prefix + 8 + suffix || fileName.compare(0, prefix, kStagingPrefix) != 0 ||
        fileName.compare(fileName.size() - suffix, suffix, kStagingSuffix) != 0)
        return false;
    // Only the program's own random names: a user's "~vkabcdefgh.tmp" is not one.
    for (size_t i = prefix; i < prefix + 8; ++i) {
        const char16_t c = fileName[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

platform::Path WorkFolder() { return platform::PrivateWorkFolder(u"Vaultkeep"); }

platform::Path KeptCopyPath(const std::u16string& extension) {
    return WorkFolder() + u"Kept-" + RandomHex8() + extension;
}

namespace {
// "Saving": the plain copy of a file being written through the Linux mount.
const char16_t* const kWorkFileStems[] = {u"Vaultkeep", u"WorkFile", u"Saving"};
constexpr char16_t kWorkFileSuffix[] = u".dat";
constexpr char16_t kNoteSuffix[] = u".job";

// Lowercase digits only, as RandomHex8 writes them; an empty text is false.
bool IsHexDigits(const std::u16string& text) {
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return !text.empty();
}
}  // namespace

platform::Path NewWorkFilePath(const std::u16string& stem) {
    const platform::Path folder = WorkFolder();
    // Draws again while either the work file or its ".job" note already exists.
    for (;;) {
        const platform::Path path = folder + stem + u"-" + RandomHex8() + kWorkFileSuffix;
        if (!platform::FileExists(path) && !platform::FileExists(path + kNoteSuffix)) return path;
    }
}

// Accepts a fixed name such as "Saving.dat" or a random one such as "Saving-0a1b2c3d.dat";
// uppercase digits are rejected.
bool IsWorkFileName(const std::u16string& fileName) {
    const size_t suffix = sizeof kWorkFileSuffix / sizeof(char16_t) - 1;
    for (const char16_t* stem : kWorkFileStems) {
        if (fileName == std::u16string(stem) + kWorkFileSuffix) return true;
        const std::u16string prefix = std::u16string(stem) + u"-";
        if (fileName.size() == prefix.size() + 8 + suffix && fileName.compare(0, prefix.size(), prefix) == 0 &&
            fileName.compare(prefix.size() + 8, suffix, kWorkFileSuffix) == 0 &&
            IsHexDigits(fileName.substr(prefix.size(), 8)))
            return true;
    }
    return false;
}

// Clears a read-only target so the replace can go through; if it fails, the old attributes and the
// replace's error are restored.
bool PutInPlace(const platform::Path& from, const platform::Path& to, platform::EntrySync sync,
                const uint32_t* toAttributes) {
    const uint32_t old = toAttributes != nullptr ? *toAttributes : platform::GetAttributes(to);
    if (old != platform::kInvalidAttributes && (old & platform::kAttrReadOnly))
        platform::SetAttributes(to, platform::kAttrNormal);
    if (platform::ReplaceAtomically(from, to, sync)) return true;
    const uint32_t error = platform::LastError();
    if (old != platform::kInvalidAttributes) platform::SetAttributes(to, old);
    platform::SetLastError(error);
    return false;
}
