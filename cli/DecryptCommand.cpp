// Decrypts containers back into plain files under the window's rules.
// In place: each container becomes its stored name beside it and goes once
// the plain file is complete; an existing file there is replaced only when
// the question is answered Yes. With --to: containers are decrypted into the
// folder (an existing file is replaced), plain files are copied, and a
// folder is mirrored below it with its sub-folders; names beginning with a
// dot are left out.
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Folder.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/DecryptJob.h"
#include "engine/WorkItems.h"
#include "rules/ListTexts.h"
#include "platform/Text.h"

namespace {

bool IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find(u'/') == std::u16string::npos && name.find(u'\\') == std::u16string::npos;
}

// Room for the copy on the destination's volume; says so when there is none.
bool HasRoomToCopy(const platform::Path& source, const platform::Path& destination) {
    const platform::Path root = platform::DriveRootOf(destination);
    uint64_t available = 0;
    if (!platform::FreeBytesFor(root, &available)) available = 0;
    platform::File file;
    uint64_t size = 0;
    if (!file.OpenRead(source) || !file.Size(&size)) return false;
    if (size <= available) return true;
    platform::ShowMessage(
        platform::MainWindow(),
        platform::Truncated(platform::FormatText(u"There are not enough bytes free on %s to copy %s.\r\nAt least %s "
                                                 u"bytes are required and only %s are available.",
                                                 {root, source, platform::FromUtf8(std::to_string(size)),
                                                  platform::FromUtf8(std::to_string(available))}),
                            1024),
        u"Copy Error", platform::kMbOk);
    return false;
}

void CreateFolders(const platform::Path& folder) {
    const size_t cut = folder.find_last_of(platform::kPathSeparator);
    if (cut != platform::Path::npos && cut > 0) CreateFolders(folder.substr(0, cut));
    platform::CreateFolder(folder);
}

class DecryptPlan {
public:
    explicit DecryptPlan(CDecryptJob& job) : job_(job) {}

    // Beside the container, removing it afterwards.
    void AddInPlace(const platform::Path& path, bool givenByName) {
        if (IsFolder(path)) {
            ForEachEntry(path, [&](const platform::Path& child, const FolderEntry&) { AddInPlace(child, false); });
            return;
        }
        std::u16string stored;
        if (!ProbeContainer(path, &stored, kProbeNameUnits)) {
            if (givenByName)
                platform::ShowMessage(platform::MainWindow(),
                                      u"The file you have selected is not encrypted.   Please select an encrypted "
                                      u"file before pressing the decrypt button.",
                                      u"Vaultkeep Error", platform::kMbOk);
            return;
        }
        if (!CheckStoredName(path, stored)) return;
        const platform::Path destination = FolderOf(path) + stored;
        if (!SamePath(destination, path) && platform::FileExists(destination) && !ConfirmOverwrite(destination))
            return;
        job_.AddWorkItem(MakeDecryptWorkItem(true, path, destination));
    }

    // Into `target`, keeping the container.
    void AddTo(const platform::Path& path, const platform::Path& target) {
        if (IsFolder(path)) {
            if (SamePath(path, target)) {
                platform::ShowMessage(platform::MainWindow(),
                                      u"You can not decrypt files into the current directory.  Please try again "
                                      u"and select a different directory.",
                                      u"Directory Error", platform::kMbOk);
                return;
            }
            target_ = target;
            AddTree(path, target + platform::kPathSeparator + FileNameOf(path));
            return;
        }
        std::u16string stored;
        if (ProbeContainer(path, &stored, kProbeNameUnits)) {
            if (!CheckStoredName(path, stored)) return;
            CreateFolders(target);
            job_.AddWorkItem(MakeDecryptWorkItem(false, path, target + platform::kPathSeparator + stored));
            return;
        }
        const platform::Path destination = target + platform::kPathSeparator + FileNameOf(path);
        CreateFolders(target);
        if (HasRoomToCopy(path, destination) && !platform::CopyWholeFile(path, destination)) CopyFailed(path, destination);
    }

    // The drive's root itself: its contents land directly in the target.
    void AddRootTo(const platform::Path& root, const platform::Path& target) {
        if (SamePath(root.substr(0, root.size() - 1), target) || SamePath(root, target)) {
            AddTo(root.substr(0, root.size() - 1), target);
            return;
        }
        target_ = target;
        AddTree(root.substr(0, root.size() - 1), target);
    }

    int failures() const { return failures_; }

private:
    template <typename F>
    void ForEachEntry(const platform::Path& folder, F each) {
        std::vector<FolderEntry> entries;
        if (!ReadFolder(folder + platform::kPathSeparator, &entries)) {
            ReportError("cannot read the folder " + Shown(folder));
            ++failures_;
            return;
        }
        for (const FolderEntry& entry : entries) {
            if (IsHiddenListName(entry.name)) continue;
            const platform::Path child = folder + platform::kPathSeparator + entry.name;
            // A target inside the tree is not part of it.
            if (!target_.empty() && SamePath(child, target_)) continue;
            each(child, entry);
        }
    }

    void AddTree(const platform::Path& path, const platform::Path& mirrored) {
        if (IsFolder(path)) {
            ForEachEntry(path, [&](const platform::Path& child, const FolderEntry& entry) {
                AddTree(child, mirrored + platform::kPathSeparator + entry.name);
            });
            return;
        }
        const platform::Path folder = mirrored.substr(0, mirrored.find_last_of(platform::kPathSeparator));
        CreateFolders(folder);
        std::u16string stored;
        if (ProbeContainer(path, &stored, kProbeNameUnits)) {
            if (!CheckStoredName(path, stored)) return;
            job_.AddWorkItem(MakeDecryptWorkItem(false, path, folder + platform::kPathSeparator + stored));
            return;
        }
        // Plain files met in a tree never replace what is there.
        if (platform::FileExists(mirrored)) return;
        if (HasRoomToCopy(path, mirrored) && !platform::CopyWholeFile(path, mirrored)) CopyFailed(path, mirrored);
    }

    bool CheckStoredName(const platform::Path& path, const std::u16string& stored) {
        if (IsPlainFileName(stored)) return true;
        ReportError(Shown(path) + ": the name stored in the container is not a file name; it is left as it is");
        ++failures_;
        return false;
    }

    bool ConfirmOverwrite(const platform::Path& destination) {
        const std::u16string text = platform::Truncated(
            platform::FormatText(u"The file %s already exists.   Would you like to overwrite it?", {destination}),
            360);
        return platform::ShowMessage(platform::MainWindow(), text, u"Confirmation Required", platform::kMbYesNo) ==
               platform::kIdYes;
    }

    void CopyFailed(const platform::Path& from, const platform::Path& to) {
        ReportError("cannot copy " + Shown(from) + " to " + Shown(to) + ": " +
                    platform::ToUtf8(platform::SystemMessage(platform::LastError())));
        ++failures_;
    }

    CDecryptJob& job_;
    platform::Path target_;
    int failures_ = 0;
};

}  // namespace

int RunDecrypt(CommandContext& context) {
    DriveFacts drive;
    std::vector<platform::Path> paths;
    const int opened = OpenVaultWithPaths(context.args, context.secrets, &drive, &paths);
    if (opened != kExitOk) return opened;
    const platform::Path target = context.args.to ? ResolvePath(*context.args.to) : platform::Path();

    CDecryptJob job;
    DecryptPlan plan(job);
    for (const platform::Path& path : paths) {
        const bool isRoot = SamePath(path + platform::kPathSeparator, drive.root) || SamePath(path, drive.root);
        if (!context.args.to) plan.AddInPlace(isRoot ? drive.root.substr(0, drive.root.size() - 1) : path, true);
        else if (isRoot) plan.AddRootTo(drive.root, target);
        else plan.AddTo(path, target);
    }
    const bool cancelled = job.Run() == 2;
    int failures = plan.failures();
    for (const DecryptWorkItem& item : job.items())
        if (!platform::FileExists(item.destination) || (item.removeSource && platform::FileExists(item.source) &&
                                                        !SamePath(item.source, item.destination)))
            ++failures;
    if (cancelled || Interrupted()) {
        ReportError("interrupted");
        return kExitInterrupted;
    }
    return failures == 0 && context.prompt.notices() == 0 ? kExitOk : kExitFailed;
}
