#include "commands/DecryptCommand.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "engine/Container.h"
#include "engine/DecryptJob.h"
#include "commands/ExplorerView.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "commands/CopyRoom.h"
#include "commands/FolderNames.h"
#include "rules/TreePaths.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"

namespace {

// Sources hold 279 units, destinations 259, each with a terminator.
constexpr size_t kSourceUnits = 280;
constexpr size_t kDestinationUnits = 260;
constexpr size_t kTitleUnits = 1000;
constexpr size_t kOverwriteTextUnits = 360;
constexpr size_t kBusyTextUnits = 300;
constexpr int kResourceTextUnits = 260;

// A cut path would name another file: the file is refused instead.
void ReportTooLong(const platform::Path& path) {
    const std::u16string text = platform::FormatText(
        u"The file %s can not be decrypted because the resulting path will be too long.", {path});
    platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, 1024), u"Filename length error",
                          platform::kMbOk);
}

void ReportNotEncrypted() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    wchar_t text[kResourceTextUnits] = {};
    LoadStringW(instance, IDS_NOT_ENCRYPTED, text, kResourceTextUnits);
    platform::ShowMessage(platform::MainWindow(), reinterpret_cast<const char16_t*>(text), u"Vaultkeep Error",
                          platform::kMbOk);
}

void ReportCurrentDirectory() {
    platform::ShowMessage(platform::MainWindow(),
                          u"You can not decrypt files into the current directory.  Please try again and select a "
                          u"different directory.",
                          u"Directory Error", platform::kMbOk);
}

bool IsAtOrBelow(const platform::Path& path, const platform::Path& base) {
    platform::Path ignored;
    return RebasePath(path, base, base, &ignored);
}

bool ChooseDestination(const std::u16string& title, platform::Path* folder) {
    return platform::ChooseFolder(platform::MainWindow(), platform::Truncated(title, kTitleUnits), folder);
}

void DecryptOneInPlace(const platform::Path& container, const std::u16string& storedName) {
    platform::Path destination;
    if (!JoinTreePath(ParentFolder(container), storedName, kDestinationUnits - 1, &destination)) {
        ReportTooLong(container);
        return;
    }
    if (platform::FileExists(destination)) {
        const std::u16string question = platform::FormatText(
            u"The file %s already exists.   Would you like to overwrite it?", {destination});
        if (!ConfirmOverwrite(Explorer().mainWindow(), platform::Truncated(question, kOverwriteTextUnits))) return;
    }
    CDecryptJob job;
    job.AddWorkItem(MakeDecryptWorkItem(true, container, destination));
    job.Run();
}

void DecryptInPlace(const std::vector<std::u16string>& paths) {
    BusyScope busy(true, u"Decrypting");
    for (const std::u16string& path : paths) {
        if (path.size() >= kDestinationUnits) {
            ReportTooLong(path);
            continue;
        }
        const uint32_t attributes = platform::GetAttributes(path);
        if (attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory)) {
            DecryptFolder(path);
            return;
        }
        std::u16string storedName;
        if (ProbeContainer(path, &storedName, kDestinationUnits)) {
            DecryptOneInPlace(path, storedName);
        } else {
            ReportNotEncrypted();
        }
    }
}

void DecryptInto(const std::vector<std::u16string>& paths) {
    const std::u16string title =
        u"Select the destination folder to decrypt " + platform::FromUtf8(std::to_string(paths.size())) + u" files.";
    platform::Path chosen;
    if (!ChooseDestination(title, &chosen)) return;

    CDecryptJob job;
    for (const std::u16string& path : paths) {
        std::u16string storedName;
        platform::Path destination;
        if (ProbeContainer(path, &storedName, kDestinationUnits)) {
            if (!JoinTreePath(chosen, storedName, kDestinationUnits - 1, &destination)) {
                ReportTooLong(path);
                continue;
            }
            job.AddWorkItem(MakeDecryptWorkItem(false, path, destination));
            continue;
        }
        if (!JoinTreePath(chosen, LastComponent(path), kSourceUnits - 1, &destination)) {
            ReportTooLong(path);
            continue;
        }
        if (HasRoomToCopy(path, destination)) CopyFileW(platform::W(path), platform::W(destination), FALSE);
    }
    if (!job.items().empty()) job.Run();
}

void AddTreeFile(const platform::Path& destRoot, size_t prefixLength, const platform::Path& path, CDecryptJob& job) {
    const platform::Path full = platform::FullPath(path);
    platform::Path mirrored;
    if (full.size() >= kSourceUnits || full.size() < prefixLength) {
        ReportTooLong(full);
        return;
    }
    JoinTreePath(destRoot, full.substr(prefixLength), platform::Path::npos, &mirrored);
    std::u16string storedName;
    if (ProbeContainer(full, &storedName, kDestinationUnits)) {
        // Only the mirrored folder counts: the plain file takes its stored name there.
        platform::Path destination;
        if (!JoinTreePath(ParentFolder(mirrored), storedName, kDestinationUnits - 1, &destination)) {
            ReportTooLong(full);
            return;
        }
        CreateDirectoryPath(destination);
        job.AddWorkItem(MakeDecryptWorkItem(false, full, destination));
        return;
    }
    if (mirrored.size() >= kDestinationUnits) {
        ReportTooLong(full);
        return;
    }
    CreateDirectoryPath(mirrored);
    if (!HasRoomToCopy(full, mirrored)) return;
    BusyScope copying(true, platform::Truncated(platform::FormatText(u"Please Wait: Copying non encrypted %s to %s",
                                                                     {full, mirrored}),
                                                kBusyTextUnits));
    CopyFileW(platform::W(full), platform::W(mirrored), TRUE);
}

}  // namespace

void DecryptSelection() { DecryptCommand(true); }
void DecryptSelectionTo() { DecryptCommand(false); }

void DecryptCommand(bool inPlace) {
    Explorer().syncCurrentFolder();
    if (Explorer().selectedCount() == 0 || Explorer().focusInTree()) {
        DecryptFolder(Explorer().currentFolder());
        return;
    }
    const std::vector<std::u16string> paths = Explorer().selection();
    if (inPlace) {
        DecryptInPlace(paths);
    } else {
        DecryptInto(paths);
    }
}

void DecryptFolder(const platform::Path& folderPath) {
    platform::Path chosen;
    if (!ChooseDestination(platform::FormatText(u"Select the destination folder to decrypt %s", {folderPath}), &chosen))
        return;
    // The same folder named in another letter case is still the current one.
    if (SameTreePath(chosen, Explorer().currentFolder())) {
        ReportCurrentDirectory();
        return;
    }
    const platform::Path full = platform::FullPath(folderPath);
    if (full.size() >= kDestinationUnits) {
        ReportTooLong(full);
        return;
    }
    // A folder path ending in a separator (the current folder) has an empty
    // last component: its contents land directly in the chosen folder.
    const size_t cut = full.find_last_of(u"\\/");
    const size_t prefixLength = cut == platform::Path::npos ? 0 : cut + 1;

    // Where the tree's copy goes. Inside the tree itself, the walk would meet
    // what it has just written and copy it again, deeper each time.
    platform::Path output;
    JoinTreePath(chosen, full.substr(prefixLength), platform::Path::npos, &output);
    if (SameTreePath(full, output)) {
        ReportCurrentDirectory();
        return;
    }
    const platform::Path ownOutput = IsAtOrBelow(output, full) ? output : platform::Path();

    CDecryptJob job;
    DecryptTree(chosen, prefixLength, full, job, ownOutput);
    job.Run();
}

void DecryptTree(const platform::Path& destRoot, size_t prefixLength, const platform::Path& path, CDecryptJob& job,
                 const platform::Path& ownOutput) {
    BusyScope busy(true, platform::Truncated(platform::FormatText(u"Please Wait: Checking %s %s", {destRoot, path}),
                                             kBusyTextUnits));
    PumpMessages();
    const uint32_t attributes = platform::GetAttributes(path);
    if (attributes == platform::kInvalidAttributes) return;
    if (!(attributes & platform::kAttrDirectory)) {
        AddTreeFile(destRoot, prefixLength, path, job);
        return;
    }
    if (!ownOutput.empty() && IsAtOrBelow(path, ownOutput)) return;
    std::vector<std::u16string> names;
    if (!ReadFolderNames(path, &names)) return;
    for (const std::u16string& name : names) {
        platform::Path child;
        if (!JoinTreePath(path, name, kSourceUnits - 1, &child)) {
            ReportTooLong(path + u"\\" + name);
            continue;
        }
        DecryptTree(destRoot, prefixLength, child, job, ownOutput);
    }
}

void CreateDirectoryPath(const platform::Path& path) {
    // The whole path is used: a cut one would create folders nobody asked for.
    const size_t cut = path.find_last_of(u"\\/");
    if (cut == platform::Path::npos) return;
    const platform::Path parent = path.substr(0, cut);
    CreateDirectoryPath(parent);
    CreateDirectoryW(platform::W(parent), nullptr);
}
