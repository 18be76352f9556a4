// Win32 backend: volume properties, errors, GUIDs, the program's own path.
#include <windows.h>
#include <objbase.h>

#include "platform/Faults.h"
#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace platform {

const uint32_t kErrorDiskFull = ERROR_DISK_FULL;

bool IsDiskFull(uint32_t code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }

uint32_t LastError() { return GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

std::u16string SystemMessage(uint32_t code) {
    wchar_t* text = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message;
    if (n && text) message.assign(reinterpret_cast<const char16_t*>(text), n);
    if (text) LocalFree(text);
    return message;
}

bool FreeBytesFor(const Path& root, uint64_t* available) {
    if (faults::FreeBytesOverride(available)) return true;
    ULARGE_INTEGER free = {};
    if (!GetDiskFreeSpaceExW(W(root), &free, nullptr, nullptr)) return false;
    *available = free.QuadPart;
    return true;
}

VolumeFacts QueryVolume(const Path& root) {
    VolumeFacts facts;
    DWORD serial = 0;
    if (GetVolumeInformationW(W(root), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) facts.serialNumber = serial;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (GetDiskFreeSpaceW(W(root), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
        facts.sectorsPerCluster = sectorsPerCluster;
        facts.totalClusters = totalClusters;
    }
    return facts;
}

Path ExecutablePath() {
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(&path[0]), static_cast<DWORD>(path.size()));
        if (n == 0) return Path();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// "E:\" for "E:\Vaultkeep.exe". Asking a full file path for its drive type
// answers "no root directory", so callers ask the root instead.
Path DriveRootOf(const Path& path) {
    if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') return path.substr(0, 3);
    return Path();
}

void EndProcessAbruptly(int code) {
    // ExitProcess from a worker thread can wait on the loader lock forever.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    for (;;) Sleep(INFINITE);
}

bool NewGuid(uint8_t out[16]) {
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK) return false;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
    out[4] = static_cast<uint8_t>(guid.Data2);
    out[5] = static_cast<uint8_t>(guid.Data2 >> 8);
    out[6] = static_cast<uint8_t>(guid.Data3);
    out[7] = static_cast<uint8_t>(guid.Data3 >> 8);
    for (int i = 0; i < 8; ++i) out[8 + i] = guid.Data4[i];
    return true;
}

}  // namespace platform
