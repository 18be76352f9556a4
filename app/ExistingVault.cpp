/*
 * Decides whether first-run setup may run over what a drive already holds.
 * ConfirmSetupOverExistingVault keeps an existing configuration file aside and refuses setup when
 * that fails. It then walks the drive for containers and builds the warning from both. An empty
 * warning lets setup run without asking; otherwise the user's No removes the kept copy again.
 */
#include "app/ExistingVault.h"

#include <string>
#include <vector>

#include "engine/Container.h"
#include "plan/FolderWalk.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"

namespace {

// The whole drive is walked once before setup; a drive of millions of files
// is warned about with the count so far.
constexpr size_t kMaxWalkedEntries = 200000;

const char16_t kCaption[] = u"Vaultkeep";

// Widens the ASCII digits one by one, so 42 becomes "42".
std::u16string Decimal(size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A file that cannot be opened or read, or whose header does not parse, counts as no container.
bool HasContainerHeader(const platform::Path& path) {
    platform::File file;
    uint8_t bytes[kContainerHeaderBytes];
    size_t got = 0;
    if (!file.OpenRead(path) || !file.Read(bytes, sizeof bytes, &got)) return false;
    ContainerHeader header;
    return ReadContainerHeader(bytes, got, &header) && header.magic == kContainerMagic;
}

std::u16string ContainersSentence(const ContainerCount& count) {
    if (count.found == 0) return u"";
    // With found 7 and complete false this gives "at least 7", so the sentence reads "These at
    // least 7 encrypted files..."; the singular is used only for a complete count of 1.
    const std::u16string number = (count.complete ? u"" : u"at least ") + Decimal(count.found);
    if (count.found == 1 && count.complete) return u"This 1 encrypted file cannot be opened with a new password.";
    return u"These " + number + u" encrypted files cannot be opened with a new password.";
}

}  // namespace

// Walks depth-first with an explicit stack of folders; a folder that cannot be read is skipped and
// the walk goes on.
ContainerCount CountContainers(const platform::Path& root, size_t maxEntries) {
    ContainerCount count;
    std::vector<platform::Path> folders{root};
    size_t seen = 0;
    while (!folders.empty()) {
        const platform::Path folder = folders.back();
        folders.pop_back();
        std::vector<platform::FolderEntry> entries;
        if (!ReadWalkedEntries(folder, &entries)) continue;
        for (const platform::FolderEntry& entry : entries) {
            // seen counts entries across all folders, so with maxEntries 200000 the 200001st entry
            // ends the walk, and found holds only what came before it.
            if (++seen > maxEntries) {
                count.complete = false;
                return count;
            }
            const platform::Path path = folder + entry.name;
            // A folder gets a trailing separator so that folder + entry.name forms its children's
            // paths. The size check comes first, so only files of a container's size are opened.
            if (entry.isFolder)
                folders.push_back(path + platform::kPathSeparator);
            else if (IsContainerSize(entry.size) && HasContainerHeader(path))
                ++count.found;
        }
    }
    return count;
}

std::u16string SetupWarningText(const platform::Path& configFile, const KeptConfig* kept, const ContainerCount& count) {
    const std::u16string containers = ContainersSentence(count);
    std::u16string text;
    // A kept file always produces text, so the user is asked whenever the drive had a
    // configuration file; without one, only containers lead to a question.
    if (kept) {
        text = u"The configuration file " + configFile +
               u" does not open here: it was written on another volume (the drive was copied to another one or "
               u"formatted again), or it is damaged.\r\n\r\nIt is kept as " +
               kept->path +
               u". With the old volume's serial number and cluster figures the command line still opens it: "
               u"vaultkeep --config FILE --volume-serial XXXX-XXXX --sectors-per-cluster N --clusters N decrypt "
               u"PATH.";
    } else if (!containers.empty()) {
        text = u"This drive has no configuration file, but it holds encrypted files.";
    } else {
        return u"";
    }
    if (!containers.empty()) text += u"\r\n\r\n" + containers;
    return text + u"\r\n\r\nSet up the drive with a new password?";
}

std::u16string NotKeptText(const platform::Path& configFile, const KeptConfig& kept) {
    return u"The configuration file " + configFile + u" does not open here, and it cannot be kept aside (" +
           kept.error +
           u"). Setup would replace it, the only key to the drive's encrypted files, so it does not run. Copy the "
           u"file elsewhere and start Vaultkeep again to set up the drive anew.";
}

bool ConfirmSetupOverExistingVault(const platform::Path& root, KeptConfig* kept) {
    const platform::Path file = root + kConfigFileName;
    // Presence is judged by the attributes alone, whether or not the file opens.
    const bool present = platform::GetAttributes(file) != platform::kInvalidAttributes;
    if (present) {
        *kept = KeepConfigAside(file, platform::CurrentClock().NowFileTime());
        if (!kept->kept) {
            platform::ShowMessage(platform::kDesktopOwner, NotKeptText(file, *kept), kCaption,
                                  platform::kMbOk | platform::kMbIconError);
            return false;
        }
    }
    const std::u16string warning =
        SetupWarningText(file, present ? kept : nullptr, CountContainers(root, kMaxWalkedEntries));
    // This happens only when there is no configuration file and no container was found.
    if (warning.empty()) return true;
    const int answer = platform::ShowMessage(platform::kDesktopOwner, warning, kCaption,
                                             platform::kMbYesNo | platform::kMbIconWarning);
    if (answer == platform::kIdYes) return true;
    // No leaves the drive as it was before the copy was made.
    DropUnusedKeptCopy(*kept);
    return false;
}

void DropUnusedKeptCopy(const KeptConfig& kept) {
    if (!kept.created) return;
    // The attributes are reset first, since a read-only file cannot be removed.
    platform::SetAttributes(kept.path, platform::kAttrNormal);
    platform::RemoveFile(kept.path);
}
