// FillList on a folder of 10 000 entries, 5 000 of them containers, beside
// the bare cost of what it cannot avoid: enumerating the folder and reading
// the header of every file that may be a container. Windows build, under Wine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "engine/EncryptJob.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "platform/FileSystem.h"
#include "rules/ListTexts.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"

namespace {

constexpr int kFiles = 10000;
constexpr int kRuns = 3;

// Milliseconds since an arbitrary origin of the performance counter, so only the difference
// between two calls means anything.
double NowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Zero-pads the number to five digits, enough for the 5 000 files of each kind: prefix "c", 42 and
// ".vxx" give "c00042.vxx". The ASCII text is widened one byte to one character.
std::u16string Numbered(const char* prefix, int i, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%05d%s", prefix, i, extension);
    return std::u16string(name, name + std::strlen(name));
}

void WriteBytes(const platform::Path& path, const std::string& bytes) {
    platform::File file;
    file.Create(path, 0);
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

std::string ReadBytes(const platform::Path& path) {
    platform::File file;
    // Reads at most 64 KiB, which holds the container made from the 3000-byte sample; a file that
    // does not open gives an empty string.
    std::string bytes(1 << 16, '\0');
    size_t got = 0;
    if (file.OpenRead(path)) file.Read(&bytes[0], bytes.size(), &got);
    bytes.resize(got);
    return bytes;
}

// Encrypts one 3000-byte sample through a real job to get the bytes of a container, then writes 5
// 000 copies of them beside 5 000 plain files, giving 10 000 entries of which half are containers.
platform::Path MakeFolder() {
    const platform::Path folder = platform::TempFolder() + u"vk-filllist-bench\\";
    // CreateFolder is given the path without its trailing backslash.
    platform::CreateFolder(folder.substr(0, folder.size() - 1));
    const platform::Path sample = folder + u"sample.txt";
    WriteBytes(sample, std::string(3000, 'x'));
    CEncryptJob job;
    job.AddWorkItem(MakeEncryptWorkItem(false, sample, folder + u"sample.vxx", u"sample.txt"));
    job.Run();
    const std::string container = ReadBytes(folder + u"sample.vxx");
    platform::RemoveFile(sample);
    platform::RemoveFile(folder + u"sample.vxx");
    for (int i = 0; i < kFiles / 2; ++i) {
        WriteBytes(folder + Numbered("c", i, ".vxx"), container);
        WriteBytes(folder + Numbered("p", i, ".txt"), "plain text");
    }
    return folder;
}

// Enumeration plus the header of every file that may be a container.
double BareCost(const platform::Path& folder) {
    const double start = NowMs();
    std::vector<platform::FolderEntry> entries;
    platform::ReadFolder(folder, &entries);
    int headers = 0;
    for (const platform::FolderEntry& entry : entries) {
        // Folders and files that MayBeContainer rules out by size are skipped, so only candidates
        // pay for a header read; the count is then checked against the 5 000 containers written.
        if (entry.isFolder || !MayBeContainer(entry.size)) continue;
        std::u16string name;
        if (ProbeContainer(folder + entry.name, &name, 128)) ++headers;
    }
    const double elapsed = NowMs() - start;
    if (headers != kFiles / 2) std::printf("warning: %d containers recognised\n", headers);
    return elapsed;
}

}  // namespace

int main() {
    // Sets the file key to 1, 4, 7 … 94 (i * 3 + 1) and opens the session with it before
    // MakeFolder runs its encryption job.
    for (int i = 0; i < 32; ++i) g_vaultKey.fileKey[i] = static_cast<uint8_t>(i * 3 + 1);
    OpenSession(g_vaultKey);
    const platform::Path folder = MakeFolder();

    // A plain STATIC window serves only as the file list's parent.
    HWND host = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    g_explorer.currentFolder = folder;
    double bare = 1e30, first = 1e30, refill = 1e30;
    // Keeps the best of three runs. In each run the first FillList fills a newly created list and
    // the second refills a list that already holds every row. The list is destroyed at the end of
    // the run, so the next run starts empty.
    for (int run = 0; run < kRuns; ++run) {
        bare = std::min(bare, BareCost(folder));
        g_fileList.Create(host);
        double start = NowMs();
        g_fileList.FillList(folder);
        first = std::min(first, NowMs() - start);
        start = NowMs();
        g_fileList.FillList(folder);
        refill = std::min(refill, NowMs() - start);
        if (g_fileList.ItemCount() != kFiles) std::printf("warning: %d rows\n", g_fileList.ItemCount());
        DestroyWindow(g_fileList.hwnd());
    }
    std::printf("entries %d (containers %d), best of %d\n", kFiles, kFiles / 2, kRuns);
    std::printf("bare enumeration + headers  %8.1f ms\n", bare);
    std::printf("FillList, empty list        %8.1f ms  (%.2f x bare)\n", first, first / bare);
    std::printf("FillList, refill            %8.1f ms  (%.2f x bare)\n", refill, refill / bare);
    DestroyWindow(host);
    return 0;
}
