#include "commands/EncryptCommand.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "engine/Container.h"
#include "platform/DeleteFileReporting.h"
#include "engine/EncryptJob.h"
#include "engine/ScrambledName.h"
#include "commands/ExplorerView.h"
#include "commands/FolderNames.h"
#include "rules/TreePaths.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"

namespace {

// Work item paths hold 279 units and a terminator.
constexpr size_t kPathUnits = 280;
// The container's folder must leave room for the scrambled name, 24 digits and ".vxx".
constexpr size_t kNameRoom = 18;
constexpr size_t kResultingPathLimit = 260;
constexpr size_t kConflictTextUnits = 400;
constexpr size_t kOpenResultUnits = 280000;

bool Fits(const platform::Path& path) { return path.size() < kPathUnits; }

void ReportTooLong(const std::u16string& filePart) {
    const std::u16string text = platform::FormatText(
        u"The filename %s can not be encrypted because the resulting UNC will be too long.",
        {platform::Truncated(filePart, kResultingPathLimit)});
    platform::ShowMessage(platform::MainWindow(), text, u"Filename length error", platform::kMbOk);
}

// Whether a file the job replaced is still the one seen before: a container
// put in place is a new file, so its identity or its times differ.
struct FileStamp {
    bool exists = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    uint64_t lastWrite = 0;
    uint64_t size = 0;

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && volume == other.volume && indexHigh == other.indexHigh &&
               indexLow == other.indexLow && lastWrite == other.lastWrite && size == other.size;
    }
};

FileStamp StampOf(const platform::Path& path) {
    FileStamp stamp;
    platform::File file;
    if (!file.OpenRead(path)) {
        stamp.exists = platform::FileExists(path);
        return stamp;
    }
    stamp.exists = true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(reinterpret_cast<HANDLE>(file.NativeHandle()), &info)) {
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.indexHigh = info.nFileIndexHigh;
        stamp.indexLow = info.nFileIndexLow;
        stamp.lastWrite = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
        stamp.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    }
    return stamp;
}

void AddFolderToEncryptList(const platform::Path& path, CEncryptJob& job) {
    const std::u16string text = platform::FormatText(u"Scanning %s", {path});
    BusyScope scanning(true, text);
    std::vector<std::u16string> names;
    if (!ReadFolderNames(path, &names)) return;
    bool first = true;
    for (const std::u16string& name : names) {
        platform::Path child;
        // A cut path would name another file: such an entry is refused whole.
        if (!JoinTreePath(path, name, kPathUnits - 1, &child)) {
            ReportTooLong(name);
            continue;
        }
        if (first) {
            first = false;
            AddToEncryptList(child, job);
            continue;
        }
        PumpMessages();
        {
            BusyScope entry(true, text);
            AddToEncryptList(child, job);
        }
        PumpMessages();
    }
}

void AddFileToEncryptList(const platform::Path& path, CEncryptJob& job) {
    const platform::Path full = platform::FullPath(path);
    const std::u16string filePart = LastComponent(full);
    if (ProbeContainer(full, nullptr, 0)) return;
    if (full.size() - filePart.size() + kNameRoom >= kResultingPathLimit || !Fits(full)) {
        ReportTooLong(filePart);
        return;
    }
    job.AddWorkItem(MakeEncryptWorkItem(true, full, full, filePart));
    EncryptWorkItem& item = job.items().back();
    ScrambleDestination(item);
    if (g_config.scrambleNames() != 1 || !platform::FileExists(item.destination)) return;
    const std::u16string question = platform::Truncated(
        platform::FormatText(u"An encrypted version of %s already exists.\r\n\r\nPress 'Yes' to overwrite this file "
                             u"or 'No' to cancel.",
                             {item.source}),
        kConflictTextUnits);
    if (platform::ShowMessage(platform::MainWindow(), question, u"Conflict", platform::kMbYesNo) != platform::kIdYes)
        item.enabled = false;
}

// With scrambled names the container lies beside its plain file, which goes
// only once this job has put a new container in place: an older container of
// the same name, or none, means the plain file is still the only current copy.
void RemoveEncryptedSources(CEncryptJob& job, const std::vector<FileStamp>& before) {
    std::vector<EncryptWorkItem>& items = job.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const EncryptWorkItem& item = items[i];
        if (item.destination == item.source || !item.enabled) continue;
        const FileStamp after = StampOf(item.destination);
        if (!after.exists || after == before[i]) continue;
        DeleteFileReporting(item.source);
    }
}

void UpdateListRows(CEncryptJob& job) {
    for (const EncryptWorkItem& item : job.items()) {
        for (const platform::Path* path : {&item.destination, &item.source}) {
            const int index = Explorer().findRow(*path);
            if (index != -1) Explorer().updateRow(*path, index);
        }
    }
}

}  // namespace

void EncryptCommand() {
    if (Explorer().selectedCount() > 0) {
        EncryptSelection();
    } else {
        ImportFiles();
    }
}

void EncryptSelection() {
    if (Explorer().selectedCount() == 0) return;
    const std::vector<std::u16string> paths = Explorer().selection();

    CEncryptJob job;
    BusyScope busy(true, u"Scanning for files");
    PumpMessages();
    for (const std::u16string& path : paths) {
        const platform::Path full = platform::FullPath(path);
        {
            BusyScope entry(true, platform::Truncated(Explorer().currentFolder() + LastComponent(full), kPathUnits));
            PumpMessages();
            AddToEncryptList(full, job);
        }
        PumpMessages();
    }

    std::vector<FileStamp> before;
    for (const EncryptWorkItem& item : job.items()) before.push_back(StampOf(item.destination));
    if (HWND main = Explorer().mainWindow()) EnableWindow(main, TRUE);
    job.Run();

    g_config.Load();
    if (g_config.scrambleNames() == 1) {
        RemoveEncryptedSources(job, before);
    } else {
        UpdateListRows(job);
    }
}

void AddToEncryptList(const platform::Path& path, CEncryptJob& job) {
    const uint32_t attributes = platform::GetAttributes(path);
    if (attributes == platform::kInvalidAttributes) return;
    if (attributes & platform::kAttrDirectory) {
        AddFolderToEncryptList(path, job);
    } else {
        AddFileToEncryptList(path, job);
    }
}

void ImportFiles() {
    platform::OpenFilesRequest request;
    request.title = u"Select files for encryption";
    request.filters = {{u"All Files", u"*.*"}, {u"Image Files", u"*.jpg;*.gif;*.bmp"}};
    request.resultCapacity = kOpenResultUnits;
    const std::vector<std::u16string> chosen = platform::ChooseFiles(platform::MainWindow(), request);
    if (chosen.empty()) return;

    CEncryptJob job;
    for (const std::u16string& source : chosen) {
        const std::u16string name = LastComponent(source);
        const platform::Path destination = Explorer().currentFolder() + name;
        if (!Fits(source) || !Fits(destination)) {
            ReportTooLong(name);
            continue;
        }
        job.AddWorkItem(MakeEncryptWorkItem(false, source, destination, name));
        ScrambleDestination(job.items().back());
    }
    job.Run();
}
