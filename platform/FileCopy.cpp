// Whole-file copy on top of the file layer, the same on every platform.
#include <memory>
#include <new>

#include "platform/FileSystem.h"

namespace platform {

bool CopyWholeFile(const Path& from, const Path& to) {
    File in;
    if (!in.OpenRead(from)) return false;
    const uint32_t source = GetAttributes(from);
    const uint32_t kept = source == kInvalidAttributes ? 0 : source & (kAttrHidden | kAttrSystem | kAttrArchive);
    // A read-only target could not be replaced.
    if (GetAttributes(to) != kInvalidAttributes) SetAttributes(to, kAttrNormal);
    File out;
    if (!out.Create(to, kept)) return false;

    static constexpr size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    bool ok = buffer != nullptr;
    for (size_t got = 0; ok;) {
        ok = in.Read(buffer.get(), kChunk, &got);
        if (!ok || got == 0) break;
        ok = out.Write(buffer.get(), got);
    }
    FileTimes times;
    if (ok && in.GetTimes(&times)) out.SetTimes(times);
    ok = ok && out.Flush();
    const uint32_t error = LastError();
    ok = out.Close() && ok;
    if (!ok) {
        RemoveFile(to);
        SetLastError(error);
    }
    return ok;
}

}  // namespace platform
