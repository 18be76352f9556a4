// The folder tree's rescan of a drive of 50 000 files in 2 500 folders, and
// how long the UI thread waits for it at the worst: the rescan runs on its
// own thread but changes the tree through the UI thread's messages. Windows
// build, under Wine (needs a DISPLAY):
//   tools/wine-run.sh build/win32/bench/rescan_bench.exe
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "explorer/ExplorerState.h"
#include "model/DirTree.h"
#include "model/ScanThreads.h"
#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace {

constexpr int kTopFolders = 50;
constexpr int kSubFolders = 50;  // in each top folder: 2 500 folders
constexpr int kFilesPerFolder = 20;

double NowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::u16string Text(const char* format, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return platform::Path(buffer, buffer + std::char_traits<char>::length(buffer));
}

platform::Path MakeDrive() {
    const platform::Path root = platform::TempFolder() + u"vk-rescan-bench\\";
    if (platform::FileExists(root + u"ready")) return root;
    platform::CreateFolder(root.substr(0, root.size() - 1));
    for (int top = 0; top < kTopFolders; ++top) {
        const platform::Path topPath = root + Text("Folder %02d", top);
        platform::CreateFolder(topPath);
        for (int sub = 0; sub < kSubFolders; ++sub) {
            const platform::Path subPath = topPath + u"\\" + Text("Sub %02d", sub);
            platform::CreateFolder(subPath);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                platform::File out;
                out.Create(subPath + u"\\" + Text("file %02d.txt", file), 0);
            }
        }
    }
    platform::File ready;
    ready.Create(root + u"ready", 0);
    return root;
}

// What no rescan can avoid: enumerating every folder of the drive.
int EnumerateAll(const platform::Path& folder) {
    int entries = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(platform::W(folder + u"*"), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::u16string name = reinterpret_cast<const char16_t*>(found.cFileName);
        if (name == u"." || name == u"..") continue;
        ++entries;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) entries += EnumerateAll(folder + name + u"\\");
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return entries;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) return g_dirTree.OnNotify(reinterpret_cast<NMHDR*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Figures {
    double totalMs;
    double longestStallMs;
};

// Runs one rescan on its thread while this thread serves messages, noting
// the longest time between two turns of the loop.
Figures TimedRescan() {
    const double start = NowMs();
    double last = start;
    double longest = 0;
    StartRescanThread();
    while (g_dirTree.RescanRunning()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const double now = NowMs();
        longest = std::max(longest, now - last);
        last = now;
    }
    return {NowMs() - start, longest};
}

}  // namespace

int main() {
    std::printf("making the drive (once)...\n");
    const platform::Path root = MakeDrive();

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RescanBenchHost";
    RegisterClassExW(&windowClass);
    HWND host = CreateWindowExW(0, L"RescanBenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900,
                                700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(host, SW_SHOW);
    g_explorer.instance = GetModuleHandleW(nullptr);
    g_explorer.mainWindow = host;
    g_dirTree.Create(host);
    g_dirTree.SetRootPath(root);

    double bare = NowMs();
    const int entries = EnumerateAll(root);
    bare = NowMs() - bare;

    const Figures first = TimedRescan();
    const size_t items = g_dirTree.ItemCount();
    const Figures again = TimedRescan();
    std::printf("drive: %d files in %d folders; tree items %zu\n", kTopFolders * kSubFolders * kFilesPerFolder,
                kTopFolders * kSubFolders + kTopFolders, items);
    std::printf("bare enumeration of %d entries  %8.1f ms\n", entries, bare);
    std::printf("first rescan (builds the tree)   %8.1f ms, longest UI wait %6.1f ms\n", first.totalMs,
                first.longestStallMs);
    std::printf("second rescan (nothing changed)  %8.1f ms, longest UI wait %6.1f ms\n", again.totalMs,
                again.longestStallMs);
    DestroyWindow(host);
    return 0;
}
