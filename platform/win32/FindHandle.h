// Owns a directory enumeration: the first entry is read by the constructor.
#pragma once
#include <windows.h>

#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace platform {

class FindHandle {
public:
    FindHandle(const Path& pattern, WIN32_FIND_DATAW* data) : handle_(FindFirstFileW(W(pattern), data)) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW* data) { return FindNextFileW(handle_, data) != FALSE; }

private:
    HANDLE handle_;
};

}  // namespace platform
