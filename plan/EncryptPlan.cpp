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
        AddFile(path);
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
        Add(child);
    }
}

void EncryptPlan::AddFile(const platform::Path& path) {
    const platform::Path full = platform::FullPath(path);
    const std::u16string name = LastComponent(full);
    if (ProbeContainer(full, nullptr, 0)) return;
    const size_t length = observer_.WindowsLength(full);
    if (length - name.size() + kScrambledNameRoom >= kDestinationPathUnits || length >= kSourcePathUnits) {
        ReportEncryptTooLong(name);
        return;
    }
    EncryptWorkItem item = MakeEncryptWorkItem(true, full, full, name);
    ScrambleDestination(item, scrambleNames_);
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
    // user's: it goes only on Yes. The question names the file as the list
    // shows it, not by its scrambled name.
    if (platform::FileExists(item.destination)) {
        const std::u16string question =
            platform::FormatText(u"The file %s already exists.   Would you like to overwrite it?", {destination});
        if (!observer_.ConfirmOverwrite(platform::Truncated(question, kOverwriteTextUnits))) return;
    }
    job_.AddWorkItem(item);
    inPlace_.push_back(false);
}

void EncryptPlan::NoteDestinations() {
    before_.clear();
    for (const EncryptWorkItem& item : job_.items()) before_.push_back(platform::IdentityOf(item.destination));
}

std::vector<bool> EncryptPlan::FinishAfterJob() {
    std::vector<bool> done;
    const std::vector<EncryptWorkItem>& items = job_.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const EncryptWorkItem& item = items[i];
        const platform::FileIdentity after = platform::IdentityOf(item.destination);
        const bool replaced = item.enabled && after.exists && i < before_.size() && after != before_[i];
        done.push_back(replaced);
        if (!replaced || !scrambleNames_ || !inPlace_[i] || SamePath(item.destination, item.source)) continue;
        if (platform::FileExists(item.source)) DeleteFileReporting(item.source);
    }
    return done;
}
