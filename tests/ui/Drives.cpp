/*
 * Test helpers for the simulated drives: they build drive paths, find the program under test,
 * clear a drive, list what other processes hold open on it, and read, write and copy single files.
 * Root turns a letter into a path such as "R:\" that the other helpers build on. RemoveTree and
 * CollectHeld walk a folder with FindFirstFileW/FindNextFileW and recurse by adding a trailing
 * backslash, so each folder passed in must end with one. Failures come back as return values
 * (false, -1 or an empty string), never as exceptions.
 */
#include "tests/ui/Drives.h"

#include <vector>

namespace ui {
namespace {

// Returns true only if every removable entry below the folder went; an entry that fails does not
// stop the rest from being tried.
bool RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    // A folder that cannot be listed has nothing to remove and counts as success.
    if (search == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        // This skips ".", ".." and every other name beginning with '.'.
        if (name.empty() || name[0] == L'.') continue;
        const std::wstring path = folder + name;
        // Clearing attributes such as read-only first lets DeleteFileW and RemoveDirectoryW
        // succeed.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = RemoveTree(path + L"\\") && RemoveDirectoryW(path.c_str()) && ok;
        else
            ok = DeleteFileW(path.c_str()) && ok;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

std::wstring WindowsPath(const std::wstring& path) {
    // A host path handed in from the build: the host's root is drive Z:.
    if (!path.empty() && path[0] == L'/') {
        std::wstring out = L"Z:" + path;
        for (wchar_t& c : out)
            if (c == L'/') c = L'\\';
        return out;
    }
    return path;
}

}  // namespace

std::wstring Root(wchar_t letter) { return std::wstring(1, letter) + L":\\"; }

std::wstring OnDrive(wchar_t letter, const std::wstring& name) { return Root(letter) + name; }

std::wstring ProgramPath() {
    wchar_t value[MAX_PATH] = {};
    // A non-empty VAULTKEEP_EXE environment variable takes precedence over the path worked out
    // from this executable.
    if (GetEnvironmentVariableW(L"VAULTKEEP_EXE", value, MAX_PATH) > 0) return WindowsPath(value);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path.erase(path.find_last_of(L'\\'));
    path.erase(path.find_last_of(L'\\') + 1);
    return path + L"Vaultkeep.exe";
}

UINT DriveType(wchar_t letter) { return GetDriveTypeW(Root(letter).c_str()); }

bool CleanDrive(wchar_t letter) { return RemoveTree(Root(letter)); }

namespace {

bool OpenedByOthers(const std::wstring& path) {
    // Share mode 0 fails with a sharing violation while any other handle is open, and backup
    // semantics lets folders be opened too. Any other failure counts as not held.
    HANDLE alone =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (alone == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(alone);
    return false;
}

void CollectHeld(const std::wstring& folder, std::vector<std::wstring>* held) {
    // The folder itself is checked before its contents, so the drive root can appear first in the
    // result.
    if (OpenedByOthers(folder)) held->push_back(folder);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectHeld(folder + name + L"\\", held);
        else if (OpenedByOthers(folder + name))
            held->push_back(folder + name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace

std::vector<std::wstring> HeldOnDrive(wchar_t letter) {
    std::vector<std::wstring> held;
    CollectHeld(Root(letter), &held);
    return held;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

LONGLONG FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The high and low 32-bit halves are joined into one 64-bit size.
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string ReadBytes(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened and an empty file both give "".
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces any existing file, truncating it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

bool CopyTo(const std::wstring& from, const std::wstring& to) {
    // FALSE for the fail-if-exists flag overwrites an existing target.
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

}  // namespace ui
