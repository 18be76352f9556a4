#include "plan/DecryptPlan.h"

#include "engine/Container.h"
#include "engine/ContainerIo.h"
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

// The same file under two spellings, or through two names of one folder.
bool SameFile(const platform::Path& a, const platform::Path& b) {
    if (SamePath(a, b)) return true;
    const platform::FileIdentity first = platform::IdentityOf(a);
    return first.exists && first.index != 0 && first == platform::IdentityOf(b);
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

bool DecryptPlan::Unclaimed(const platform::Path& container, const platform::Path& destination) {
    if (claimed_.count(PathKey(destination)) == 0) return true;
    observer_.Failed(u"cannot decrypt " + container + u": another file of this command is decrypted to " +
                     destination + u"; it is left as it is");
    ++failures_;
    return false;
}

void DecryptPlan::Claim(const platform::Path& destination) { claimed_.insert(PathKey(destination)); }

bool DecryptPlan::MayReplace(const platform::Path& destination) {
    if (!platform::FileExists(destination)) return true;
    const std::u16string question =
        platform::FormatText(u"The file %s already exists.   Would you like to overwrite it?", {destination});
    return observer_.ConfirmOverwrite(platform::Truncated(question, kOverwriteTextUnits));
}

bool DecryptPlan::AddKeepingContainer(const platform::Path& container, const platform::Path& destination) {
    // Its plain file would take the place of the container this form keeps.
    if (SameFile(container, destination)) {
        observer_.Failed(u"cannot decrypt " + container +
                         u" into the folder it lies in: its plain file would replace it");
        ++failures_;
        return false;
    }
    if (!Unclaimed(container, destination) || !MayReplace(destination)) return false;
    CreateFoldersAbove(destination);
    job_.AddWorkItem(MakeDecryptWorkItem(false, container, destination));
    Claim(destination);
    return true;
}

void DecryptPlan::CopyAsked(const platform::Path& from, const platform::Path& to) {
    // Already where it is asked to go: there is nothing to copy.
    if (SameFile(from, to)) return;
    if (!MayReplace(to)) return;
    CreateFoldersAbove(to);
    if (HasRoomToCopy(from, to)) Copy(from, to);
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
    if (!Unclaimed(path, destination) || !MayReplace(destination)) return false;
    job_.AddWorkItem(MakeDecryptWorkItem(true, path, destination));
    Claim(destination);
    return true;
}

void DecryptPlan::AddTreeInPlace(const platform::Path& folder) {
    if (RefusedAsLink(folder, observer_)) {
        ++failures_;
        return;
    }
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
        // A plain file of a size no container has is passed over unopened.
        if (entry.isFolder)
            AddTreeInPlace(child);
        else if (IsContainerSize(entry.size))
            AddInPlace(child, false);
    }
}

void DecryptPlan::AddInto(const platform::Path& path, const platform::Path& folder) {
    std::u16string stored;
    platform::Path destination;
    if (ProbeContainer(path, &stored, kProbeNameUnits)) {
        if (DestinationFor(path, stored, folder, &destination)) AddKeepingContainer(path, destination);
        return;
    }
    JoinTreePath(folder, LastComponent(path), platform::Path::npos, &destination);
    if (!Fits(destination, kSourcePathUnits)) {
        ReportTooLong(path);
        return;
    }
    CopyAsked(path, destination);
}

bool DecryptPlan::AddFolder(const platform::Path& folder, const platform::Path& chosen) {
    if (RefusedAsLink(folder, observer_)) {
        ++failures_;
        return false;
    }
    const platform::Path full = platform::FullPath(folder);
    // The same folder named in another letter case is still the folder itself.
    if (SameTreePath(chosen, full)) {
        ReportCurrentDirectory();
        return false;
    }
    if (!Fits(full, kDestinationPathUnits)) {
        ReportTooLong(full);
        return false;
    }
    const size_t cut = full.find_last_of(u"\\/");
    prefixLength_ = cut == platform::Path::npos ? 0 : cut + 1;
    destRoot_ = chosen;

    // Where the tree's copy goes. Inside the tree, the walk would meet what
    // it has just written and copy it again, deeper each time. The tree
    // itself (its parent chosen) is walked: its plain files are already in
    // place and its containers' plain files land beside them.
    platform::Path output;
    JoinTreePath(chosen, full.substr(prefixLength_), platform::Path::npos, &output);
    ownOutput_ = IsAtOrBelow(output, full) && !SameTreePath(output, full) ? output : platform::Path();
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
        if (DestinationFor(path, stored, ParentFolder(mirrored), &destination)) AddKeepingContainer(path, destination);
        return;
    }
    if (!Fits(mirrored, kDestinationPathUnits)) {
        ReportTooLong(path);
        return;
    }
    CopyAsked(path, mirrored);
}

void DecryptPlan::Copy(const platform::Path& from, const platform::Path& to) {
    observer_.Copying(from, to);
    // A file being replaced stays whole until the copy is: the copy is
    // written beside it and put in its place in one step.
    const bool replacing = platform::GetAttributes(to) != platform::kInvalidAttributes;
    const platform::Path written = replacing ? StagingPathBeside(to) : to;
    bool copied = platform::CopyWholeFile(from, written);
    if (copied && replacing) {
        // A read-only file could not be replaced.
        platform::SetAttributes(to, platform::kAttrNormal);
        copied = platform::ReplaceAtomically(written, to);
        if (!copied) {
            const uint32_t error = platform::LastError();
            platform::RemoveFile(written);
            platform::SetLastError(error);
        }
    }
    if (copied) return;
    observer_.CopyFailed(from, to, platform::LastError());
    ++failures_;
}
