#include "plan/EncryptPlan.h"

#include "engine/Container.h"
#include "engine/ScrambledName.h"
#include "plan/FolderWalk.h"
#include "plan/PathLimits.h"
#include "platform/DeleteFileReporting.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "rules/TreePaths.h"

namespace {

constexpr size_t kConflictTextUnits = 400;
constexpr size_t kOverwriteTextUnits = 360;

}  // namespace

EncryptPlan::EncryptPlan(CEncryptJob& job, bool scrambleNames, PlanObserver& observer)
    : job_(job), scrambleNames_(scrambleNames), observer_(observer) {}

void EncryptPlan::Add(const platform::Path& path) {
    if (RefusedAsLink(path, observer_)) return;
    const uint32_t attributes = platform::GetAttributes(path);
    if (attributes == platform::kInvalidAttributes) return;
    if (attributes & platform::kAttrDirectory) {
        AddFolder(path);
    } else {
        AddFile(path, nullptr);
    }
}

void EncryptPlan::AddFolder(const platform::Path& folder) {
    std::vector<platform::FolderEntry> entries;
    std::vector<platform::Path> unreachable;
    if (!ReadWalkedEntries(folder, &entries, &unreachable)) {
        observer_.Failed(u"cannot read the folder " + folder);
        return;
    }
    ReportUnreachable(unreachable, observer_);
    for (const platform::FolderEntry& entry : entries) {
        platform::Path child;
        JoinTreePath(folder, entry.name, platform::Path::npos, &child);
        // A cut path would name another file: such an entry is refused whole.
        if (observer_.WindowsLength(child) >= kSourcePathUnits) {
            ReportEncryptTooLong(entry.name);
            continue;
        }
        observer_.Scanning(child);
        // The walk has described the entry (links are already left out): a
        // folder of small files costs no second look at each.
        if (entry.isFolder)
            AddFolder(child);
        else
            AddFile(child, &entry.size);
    }
}

void EncryptPlan::AddFile(const platform::Path& path, const uint64_t* knownSize) {
    const platform::Path full = platform::FullPath(path);
    const std::u16string name = LastComponent(full);
    // Named twice, it would be enciphered again inside its own container.
    if (sources_.count(PathKey(full)) != 0) return;
    if ((knownSize == nullptr || IsContainerSize(*knownSize)) && ProbeContainer(full, nullptr, 0)) return;
    const size_t length = observer_.WindowsLength(full);
    if (length - name.size() + kScrambledNameRoom >= kDestinationPathUnits || length >= kSourcePathUnits) {
        ReportEncryptTooLong(name);
        return;
    }
    EncryptWorkItem item = MakeEncryptWorkItem(true, full, full, name);
    if (knownSize != nullptr) item.sizeSeen = *knownSize;
    ScrambleDestination(item, scrambleNames_);
    // Two names that differ only in letter case share a scrambled name: the
    // second container would replace the first, whose plain file then goes.
    if (destinations_.count(PathKey(item.destination)) != 0) {
        observer_.Failed(u"cannot encrypt " + full + u": another file of this command is encrypted to " +
                         item.destination + u"; it is left as it is");
        return;
    }
    if (scrambleNames_ && platform::FileExists(item.destination)) {
        const std::u16string question = platform::Truncated(
            platform::FormatText(u"An encrypted version of %s already exists.\r\n\r\nPress 'Yes' to overwrite this "
                                 u"file or 'No' to cancel.",
                                 {item.source}),
            kConflictTextUnits);
        if (platform::ShowMessage(platform::MainWindow(), question, u"Conflict", platform::kMbYesNo) !=
            platform::kIdYes)
            item.enabled = false;
    }
    job_.AddWorkItem(item);
    inPlace_.push_back(true);
    sources_.insert(PathKey(full));
    destinations_.insert(PathKey(item.destination));
}

void EncryptPlan::AddImported(const platform::Path& source, const platform::Path& folder) {
    const std::u16string name = LastComponent(source);
    platform::Path destination;
    JoinTreePath(folder, name, platform::Path::npos, &destination);
    if (source.size() >= kSourcePathUnits || observer_.WindowsLength(destination) >= kSourcePathUnits) {
        ReportEncryptTooLong(name);
        return;
    }
    EncryptWorkItem item = MakeEncryptWorkItem(false, source, destination, name);
    ScrambleDestination(item, scrambleNames_);
    // A file there already (plain, or the container of that name) is the
    // user's: it goes only on Yes. So does the container of an earlier file
    // of this command under the same name. The question names the file as
    // the list shows it, not by its scrambled name.
    if (platform::FileExists(item.destination) || destinations_.count(PathKey(item.destination)) != 0) {
        const std::u16string question =
            platform::FormatText(u"The file %s already exists.   Would you like to overwrite it?", {destination});
        if (!observer_.ConfirmOverwrite(platform::Truncated(question, kOverwriteTextUnits))) return;
    }
    job_.AddWorkItem(item);
    inPlace_.push_back(false);
    destinations_.insert(PathKey(item.destination));
}

bool EncryptPlan::MayRemoveSource(size_t index) const {
    const EncryptWorkItem& item = job_.items()[index];
    return scrambleNames_ && inPlace_[index] && !SamePath(item.destination, item.source);
}

void EncryptPlan::NoteDestinations() {
    before_.clear();
    mayRemove_.clear();
    const std::vector<EncryptWorkItem>& items = job_.items();
    for (size_t i = 0; i < items.size(); ++i) {
        mayRemove_.push_back(MayRemoveSource(i));
        before_.push_back(mayRemove_.back() ? platform::IdentityOf(items[i].destination) : platform::FileIdentity());
    }
}

std::vector<bool> EncryptPlan::FinishAfterJob() {
    std::vector<bool> done;
    const std::vector<EncryptWorkItem>& items = job_.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const EncryptWorkItem& item = items[i];
        const bool completed = item.enabled && item.done;
        done.push_back(completed);
        if (!completed || i >= mayRemove_.size() || !mayRemove_[i]) continue;
        // The plain file is the user's only copy until a new container is
        // seen in its place: the job's word alone does not remove it.
        const platform::FileIdentity after = platform::IdentityOf(item.destination);
        if (after.exists && after != before_[i] && platform::FileExists(item.source))
            DeleteFileReporting(item.source);
    }
    return done;
}
