// Win32 backend of the file layer.
#include "platform/FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "platform/Faults.h"
#include "platform/win32/Wide.h"

namespace platform {
namespace {

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

uint32_t GetAttributes(const Path& path) { return GetFileAttributesW(W(path)); }

bool SetAttributes(const Path& path, uint32_t attributes) {
    return SetFileAttributesW(W(path), attributes) != 0;
}

bool FileExists(const Path& path) {
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const Path& path) { return DeleteFileW(W(path)) != 0; }

bool ReplaceAtomically(const Path& from, const Path& to) {
    if (!faults::AllowWrite()) {
        ::SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

File::~File() {
    if (IsOpen()) CloseHandle(H(handle_));
}

bool File::OpenRead(const Path& path) {
    Close();
    HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

bool File::Create(const Path& path, uint32_t attributes) {
    Close();
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    return true;
}

bool File::Read(void* buffer, size_t length, size_t* got) {
    *got = 0;
    char* out = static_cast<char*>(buffer);
    while (*got < length) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(length - *got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(H(handle_), out + *got, want, &n, nullptr)) return false;
        if (n == 0) break;
        *got += n;
    }
    return true;
}

bool File::Write(const void* data, size_t length) {
    if (!faults::AllowWrite()) {
        ::SetLastError(ERROR_DISK_FULL);
        return false;
    }
    const char* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(H(handle_), in + done, want, &n, nullptr)) return false;
        if (n == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += n;
    }
    return true;
}

bool File::Flush() {
    if (!faults::AllowWrite()) {
        ::SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return FlushFileBuffers(H(handle_)) != 0;
}

bool File::Close() {
    if (!IsOpen()) return true;
    HANDLE h = H(handle_);
    handle_ = kNoHandle;
    return CloseHandle(h) != 0;
}

}  // namespace platform
