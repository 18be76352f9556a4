// The folder tree's rescan of a drive of 50 000 files in 2 500 folders, and
// how long the UI thread waits for it at the worst: the rescan runs on its
// own thread but changes the tree through the UI thread's messages. Windows
// build, under Wine (needs a DISPLAY):
//   tools/wine-run.sh build/win32/bench/rescan_bench.exe
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/ScanThreads.h"
#include "platform/FileSystem.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"
#include "win/MessagePump.h"
#include "win/Thread.h"
#include "win/UiMailbox.h"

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
    std::vector<platform::FolderEntry> found;
    platform::ReadFolder(folder, &found);
    int entries = 0;
    for (const platform::FolderEntry& entry : found) {
        ++entries;
        if (entry.isFolder && !entry.isLink) entries += EnumerateAll(folder + entry.name + u"\\");
    }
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
        PumpWaitingMessages();
        const double now = NowMs();
        longest = std::max(longest, now - last);
        last = now;
    }
    return {NowMs() - start, longest};
}

// Serves this thread's messages until `done` holds.
void PumpUntil(const std::atomic<bool>& done) {
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        PumpWaitingMessages();
    }
}

// The pieces of a rescan, each timed alone, so the whole can be told apart.
// The scan thread hands every change to the UI thread: that round trip, empty.
double RoundTripsMs(int count) {
    std::atomic<bool> done{false};
    const double start = NowMs();
    const KernelHandle worker = StartThread([&] {
        for (int i = 0; i < count; ++i) UiThreadMailbox().Run([] {});
        done = true;
        return DWORD{0};
    });
    PumpUntil(done);
    WaitForSingleObject(worker.get(), INFINITE);
    return NowMs() - start;
}

// The scan thread's own look at each folder it adds.
double FolderChecksMs(const std::vector<platform::Path>& folders) {
    const double start = NowMs();
    for (const platform::Path& folder : folders) GetFileAttributesW(platform::W(folder));
    return NowMs() - start;
}

// Inserting the folders, sorted, into a tree of their own on the UI thread.
double InsertsMs(HWND host, const std::vector<platform::Path>& folders, const platform::Path& root) {
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | TVS_HASLINES, 0, 0, 10, 10, host, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    const double start = NowMs();
    std::vector<HTREEITEM> tops;
    HTREEITEM top = nullptr;
    for (const platform::Path& folder : folders) {
        const bool isTop = folder.find(u'\\', root.size()) == platform::Path::npos;
        std::u16string label = folder.substr(folder.find_last_of(u'\\') + 1);
        TVINSERTSTRUCTW insert{};
        insert.hParent = isTop ? TVI_ROOT : top;
        insert.hInsertAfter = TVI_SORT;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(platform::W(label));
        HTREEITEM item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (isTop) top = item;
    }
    const double ms = NowMs() - start;
    DestroyWindow(tree);
    return ms;
}

// Every folder under `folder`, each before the folders inside it.
void CollectFolders(const platform::Path& folder, std::vector<platform::Path>* out) {
    std::vector<platform::FolderEntry> found;
    platform::ReadFolder(folder, &found);
    for (const platform::FolderEntry& entry : found) {
        if (!entry.isFolder || entry.isLink) continue;
        out->push_back(folder + entry.name);
        CollectFolders(folder + entry.name + u"\\", out);
    }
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
    HWND host = CreateWindowExW(0, L"RescanBenchHost", L"bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 700,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(host, SW_SHOW);
    g_explorer.instance = GetModuleHandleW(nullptr);
    g_explorer.mainWindow = host;
    UiThreadMailbox().Open(host);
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

    // Each folder scanned costs the scan thread one round trip (its
    // subfolders go in groups, with the repaint).
    std::vector<platform::Path> folders;
    CollectFolders(root, &folders);
    const double trips = RoundTripsMs(static_cast<int>(folders.size()));
    const double checks = FolderChecksMs(folders);
    const double inserts = InsertsMs(host, folders, root);
    std::printf("where the time goes, each piece alone:\n");
    std::printf("  %zu UI-thread round trips, empty  %8.1f ms\n", folders.size(), trips);
    std::printf("  %zu folder checks                  %8.1f ms\n", folders.size(), checks);
    std::printf("  %zu sorted tree inserts            %8.1f ms\n", folders.size(), inserts);
    DestroyWindow(host);
    return 0;
}
