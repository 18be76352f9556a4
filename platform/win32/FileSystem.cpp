// Win32 backend of the file layer.
#include "platform/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/Faults.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"

namespace platform {
namespace {

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

uint32_t GetAttributes(const Path& path) { return GetFileAttributesW(W(path)); }

bool SetAttributes(const Path& path, uint32_t attributes) { return SetFileAttributesW(W(path), attributes) != 0; }

bool FileExists(const Path& path) {
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const Path& path) { return DeleteFileW(W(path)) != 0; }

// The move is written through at once; nothing is ever deferred here.
void SyncFolderEntries() {}
size_t PendingFolderSyncs() { return 0; }

bool ReplaceAtomically(const Path& from, const Path& to, EntrySync /*sync*/) {
    if (!faults::AllowWrite(to)) {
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
    path_ = path;
    return true;
}

bool File::Create(const Path& path, uint32_t attributes) {
    Close();
    // What stands at the path goes, and the file is made anew: a symbolic link
    // planted under a name the program writes is removed, never written through.
    const DWORD old = GetFileAttributesW(W(path));
    if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(W(path));
    return CreateNew(path, attributes);
}

bool File::CreateNew(const Path& path, uint32_t attributes) {
    Close();
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                           attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    path_ = path;
    return true;
}

bool File::OpenReadWrite(const Path& path) {
    Close();
    HANDLE h = CreateFileW(W(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = reinterpret_cast<intptr_t>(h);
    path_ = path;
    return true;
}

bool File::Seek(uint64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(H(handle_), distance, nullptr, FILE_BEGIN) != 0;
}

bool File::Size(uint64_t* size) const {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(H(handle_), &value)) return false;
    *size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

namespace {
uint64_t FromFt(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME ToFt(uint64_t t) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(t);
    ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
    return ft;
}
}  // namespace

bool File::GetTimes(FileTimes* times) const {
    FILETIME creation, access, write;
    if (!GetFileTime(H(handle_), &creation, &access, &write)) return false;
    times->creation = FromFt(creation);
    times->lastAccess = FromFt(access);
    times->lastWrite = FromFt(write);
    return true;
}

bool File::SetTimes(const FileTimes& times) {
    const FILETIME creation = ToFt(times.creation), access = ToFt(times.lastAccess), write = ToFt(times.lastWrite);
    return SetFileTime(H(handle_), &creation, &access, &write) != 0;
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
    if (!faults::AllowWrite(path_)) {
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
    if (!faults::AllowWrite(path_)) {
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

MappedView::~MappedView() { Unmap(); }

bool MappedView::Map(const File& file) {
    Unmap();
    uint64_t size = 0;
    if (faults::MappingsDenied() || !file.Size(&size) || size == 0 || size > SIZE_MAX) return false;
    KernelHandle mapping(CreateFileMappingW(H(file.NativeHandle()), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return false;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!view) return false;
    mapping_ = reinterpret_cast<intptr_t>(mapping.release());
    data_ = static_cast<const uint8_t*>(view);
    size_ = size;
    return true;
}

void MappedView::Unmap() {
    if (data_) UnmapViewOfFile(data_);
    if (mapping_) CloseHandle(H(mapping_));
    data_ = nullptr;
    size_ = 0;
    mapping_ = 0;
}

bool CreateFolder(const Path& path) {
    if (CreateDirectoryW(W(path), nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Path TempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return Path();
    return Path(reinterpret_cast<const char16_t*>(buffer), n);
}

// Every name Windows gives is UTF-16 already: nothing is unreachable.
bool ReadFolder(const Path& folder, std::vector<FolderEntry>* entries, std::vector<Path>* unreachable) {
    entries->clear();
    if (unreachable) unreachable->clear();
    Path pattern = folder;
    if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/') pattern += u'\\';
    pattern += u'*';
    WIN32_FIND_DATAW found;
    FindHandle find(pattern, &found);
    if (!find) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::u16string name = reinterpret_cast<const char16_t*>(found.cFileName);
        if (name == u"." || name == u"..") continue;
        FolderEntry entry;
        entry.name = name;
        entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.size = entry.isFolder ? 0 : ((uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow);
        entry.lastWrite = (uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
        entry.attributes = found.dwFileAttributes;
        entries->push_back(entry);
    } while (find.Next(&found));
    return true;
}

std::vector<std::u16string> ListFolder(const Path& folder) {
    std::vector<FolderEntry> entries;
    std::vector<std::u16string> names;
    if (ReadFolder(folder, &entries))
        for (FolderEntry& entry : entries) names.push_back(std::move(entry.name));
    return names;
}

bool IsFolder(const Path& path) {
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const Path& path) {
    const DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool EntrySize(const Path& path, uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(W(path), GetFileExInfoStandard, &data)) return false;
    *size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ? 0
                : (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return true;
}

FileIdentity IdentityOf(const Path& path) {
    FileIdentity identity;
    HANDLE file = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        identity.exists = FileExists(path);
        return identity;
    }
    identity.exists = true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        identity.volume = info.dwVolumeSerialNumber;
        identity.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        identity.lastWrite = FromFt(info.ftLastWriteTime);
        identity.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    }
    CloseHandle(file);
    return identity;
}

Path FullPath(const Path& path) {
    const DWORD n = GetFullPathNameW(W(path), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::u16string full(n, u'\0');
    const DWORD written = GetFullPathNameW(W(path), n, reinterpret_cast<wchar_t*>(&full[0]), nullptr);
    if (written == 0 || written >= n) return path;
    full.resize(written);
    return full;
}

}  // namespace platform
