#include "plan/DecryptPlan.h"

#include "engine/Container.h"
#include "engine/WorkItems.h"
#include "plan/CopyRoom.h"
#include "plan/FolderWalk.h"
#include "plan/PathLimits.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "rules/ListTexts.h"
#include "rules/StoredName.h"
#include "rules/TreePaths.h"

namespace {

constexpr size_t kOverwriteTextUnits = 360;
constexpr size_t kMessageUnits = 1024;

bool IsAtOrBelow(const platform::Path& path, const platform::Path& base) {
    platform::Path ignored;
    return RebasePath(path, base, base, &ignored);
}

void ReportCurrentDirectory() {
    platform::ShowMessage(platform::MainWindow(),
                          u"You can not decrypt files into the current directory.  Please try again and select a "
                          u"different directory.",
                          u"Directory Error", platform::kMbOk);
}

}  // namespace

void CreateFoldersAbove(const platform::Path& path) {
    // The whole path is used: a cut one would create folders nobody asked for.
    const size_t cut = path.find_last_of(u"\\/");
    if (cut == platform::Path::npos || cut == 0) return;
    const platform::Path parent = path.substr(0, cut);
    if (platform::IsFolder(parent)) return;
    CreateFoldersAbove(parent);
    platform::CreateFolder(parent);
}

DecryptPlan::DecryptPlan(CDecryptJob& job, PlanObserver& observer) : job_(job), observer_(observer) {}

void DecryptPlan::ReportTooLong(const platform::Path& path) {
    ReportDecryptTooLong(path);
    ++failures_;
}

bool DecryptPlan::DestinationFor(const platform::Path& container, const std::u16string& stored,
                                 const platform::Path& folder, platform::Path* destination) {
    if (!JoinStoredName(folder, stored, destination)) {
        // The stored name itself is not shown: it is the forger's text.
        const std::u16string text = platform::FormatText(
            u"The encrypted file %s can not be decrypted: the file name stored in it can not be used for a file.",
            {container});
        platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, kMessageUnits), u"Vaultkeep Error",
                              platform::kMbOk);
        ++failures_;
        return false;
    }
    if (!Fits(*destination, kDestinationPathUnits)) {
        ReportTooLong(container);
        return false;
    }
    return true;
}

bool DecryptPlan::AddInPlace(const platform::Path& path, bool givenByName) {
    // A plain file met in a walk is none of this command's business, however long its path.
    const bool fits = Fits(path, kDestinationPathUnits);
    if (!fits && givenByName) {
        ReportTooLong(path);
        return false;
    }
    std::u16string stored;
    if (!ProbeContainer(path, &stored, kProbeNameUnits)) {
        if (givenByName) observer_.NotEncrypted();
        return false;
    }
    if (!fits) {
        ReportTooLong(path);
        return false;
    }
    platform::Path destination;
    if (!DestinationFor(path, stored, ParentFolder(path), &destination)) return false;
    if (platform::FileExists(destination)) {
        const std::u16string question =
            platform::FormatText(u"The file %s already exists.   Would you like to overwrite it?", {destination});
        if (!observer_.ConfirmOverwrite(platform::Truncated(question, kOverwriteTextUnits))) return false;
    }
    job_.AddWorkItem(MakeDecryptWorkItem(true, path, destination));
    return true;
}

void DecryptPlan::AddTreeInPlace(const platform::Path& folder) {
    observer_.Scanning(folder);
    std::vector<platform::FolderEntry> entries;
    std::vector<platform::Path> unreachable;
    if (!ReadWalkedEntries(folder, &entries, &unreachable)) {
        observer_.Failed(u"cannot read the folder " + folder);
        ++failures_;
        return;
    }
    ReportUnreachable(unreachable, observer_);
    for (const platform::FolderEntry& entry : entries) {
        platform::Path child;
        JoinTreePath(folder, entry.name, platform::Path::npos, &child);
        if (entry.isFolder)
            AddTreeInPlace(child);
        else
            AddInPlace(child, false);
    }
}

void DecryptPlan::AddInto(const platform::Path& path, const platform::Path& folder) {
    std::u16string stored;
    platform::Path destination;
    if (ProbeContainer(path, &stored, kProbeNameUnits)) {
        if (!DestinationFor(path, stored, folder, &destination)) return;
        CreateFoldersAbove(destination);
        job_.AddWorkItem(MakeDecryptWorkItem(false, path, destination));
        return;
    }
    JoinTreePath(folder, LastComponent(path), platform::Path::npos, &destination);
    if (!Fits(destination, kSourcePathUnits)) {
        ReportTooLong(path);
        return;
    }
    CreateFoldersAbove(destination);
    if (HasRoomToCopy(path, destination)) Copy(path, destination);
}

bool DecryptPlan::AddFolder(const platform::Path& folder, const platform::Path& chosen,
                            const platform::Path& currentFolder) {
    // The same folder named in another letter case is still the current one.
    if (SameTreePath(chosen, currentFolder)) {
        ReportCurrentDirectory();
        return false;
    }
    const platform::Path full = platform::FullPath(folder);
    if (!Fits(full, kDestinationPathUnits)) {
        ReportTooLong(full);
        return false;
    }
    const size_t cut = full.find_last_of(u"\\/");
    prefixLength_ = cut == platform::Path::npos ? 0 : cut + 1;
    destRoot_ = chosen;

    // Where the tree's copy goes. Inside the tree itself, the walk would meet
    // what it has just written and copy it again, deeper each time.
    platform::Path output;
    JoinTreePath(chosen, full.substr(prefixLength_), platform::Path::npos, &output);
    if (SameTreePath(full, output)) {
        ReportCurrentDirectory();
        return false;
    }
    ownOutput_ = IsAtOrBelow(output, full) ? output : platform::Path();
    AddTree(full);
    return true;
}

void DecryptPlan::AddTree(const platform::Path& path) {
    observer_.Scanning(path);
    const uint32_t attributes = platform::GetAttributes(path);
    if (attributes == platform::kInvalidAttributes) return;
    if (!(attributes & platform::kAttrDirectory)) {
        AddTreeFile(path);
        return;
    }
    if (!ownOutput_.empty() && IsAtOrBelow(path, ownOutput_)) return;
    std::vector<platform::FolderEntry> entries;
    std::vector<platform::Path> unreachable;
    if (!ReadWalkedEntries(path, &entries, &unreachable)) {
        observer_.Failed(u"cannot read the folder " + path);
        ++failures_;
        return;
    }
    ReportUnreachable(unreachable, observer_);
    for (const platform::FolderEntry& entry : entries) {
        platform::Path child;
        JoinTreePath(path, entry.name, platform::Path::npos, &child);
        if (!Fits(child, kSourcePathUnits)) {
            ReportTooLong(child);
            continue;
        }
        AddTree(child);
    }
}

void DecryptPlan::AddTreeFile(const platform::Path& path) {
    if (!Fits(path, kSourcePathUnits) || path.size() < prefixLength_) {
        ReportTooLong(path);
        return;
    }
    platform::Path mirrored;
    JoinTreePath(destRoot_, path.substr(prefixLength_), platform::Path::npos, &mirrored);
    std::u16string stored;
    if (ProbeContainer(path, &stored, kProbeNameUnits)) {
        // Only the mirrored folder counts: the plain file takes its stored name there.
        platform::Path destination;
        if (!DestinationFor(path, stored, ParentFolder(mirrored), &destination)) return;
        CreateFoldersAbove(destination);
        job_.AddWorkItem(MakeDecryptWorkItem(false, path, destination));
        return;
    }
    if (!Fits(mirrored, kDestinationPathUnits)) {
        ReportTooLong(path);
        return;
    }
    // Plain files met in a tree never replace what is there.
    if (platform::GetAttributes(mirrored) != platform::kInvalidAttributes) return;
    CreateFoldersAbove(mirrored);
    if (HasRoomToCopy(path, mirrored)) Copy(path, mirrored);
}

void DecryptPlan::Copy(const platform::Path& from, const platform::Path& to) {
    observer_.Copying(from, to);
    if (platform::CopyWholeFile(from, to)) return;
    observer_.Failed(u"cannot copy " + from + u" to " + to + u": " + platform::SystemMessage(platform::LastError()));
    ++failures_;
}
