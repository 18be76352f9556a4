// Encrypts files where they lie, and every file below a folder, under the
// window's rules: dot-names and the program's own files are left out, files
// that already are containers are passed over, a folder path too long for
// the header's name field is refused, and an existing scrambled container is
// replaced only when the "Conflict" question is answered Yes.
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Folder.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "platform/DeleteFileReporting.h"
#include "engine/EncryptJob.h"
#include "engine/ScrambledName.h"
#include "rules/ListTexts.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"

namespace {

// Windows paths of 260 units, less the scrambled name's room.
constexpr size_t kMaxPathUnits = 260;
constexpr size_t kScrambledNameRoom = 18;

class EncryptScan {
public:
    EncryptScan(const platform::Path& root, CEncryptJob& job) : root_(root), job_(job) {}

    void Add(const platform::Path& path) {
        if (IsFolder(path)) {
            std::vector<FolderEntry> entries;
            if (!ReadFolder(path + platform::kPathSeparator, &entries)) {
                ReportError("cannot read the folder " + Shown(path));
                ++failures_;
                return;
            }
            for (const FolderEntry& entry : entries) {
                if (IsHiddenListName(entry.name)) continue;
                Add(path + platform::kPathSeparator + entry.name);
            }
            return;
        }
        AddFile(path);
    }

    int failures() const { return failures_; }

private:
    void AddFile(const platform::Path& path) {
        const platform::Path name = FileNameOf(path);
        std::u16string stored;
        if (ProbeContainer(path, &stored, kProbeNameUnits)) return;
        if (WindowsPathLength(root_, path) - name.size() + kScrambledNameRoom >= kMaxPathUnits) {
            platform::ShowMessage(platform::MainWindow(),
                                  platform::Truncated(platform::FormatText(u"The filename %s can not be encrypted "
                                                                           u"because the resulting UNC will be too long.",
                                                                           {name}),
                                                      260),
                                  u"Filename length error", platform::kMbOk);
            return;
        }
        EncryptWorkItem item = MakeEncryptWorkItem(true, path, path, name);
        ScrambleDestination(item);
        if (g_config.scrambleNames() == 1 && platform::FileExists(item.destination)) {
            const std::u16string question = platform::Truncated(
                platform::FormatText(u"An encrypted version of %s already exists.\r\n\r\nPress 'Yes' to overwrite "
                                     u"this file or 'No' to cancel.",
                                     {item.source}),
                400);
            if (platform::ShowMessage(platform::MainWindow(), question, u"Conflict", platform::kMbYesNo) !=
                platform::kIdYes)
                item.enabled = false;
        }
        job_.AddWorkItem(item);
    }

    platform::Path root_;
    CEncryptJob& job_;
    int failures_ = 0;
};

// The container now at `path` holds this file: a container replaced after a
// "Conflict" exists even when the new one could not be written, and the
// plain file must then stay.
bool HoldsFile(const platform::Path& container, const EncryptWorkItem& item, uint64_t plainSize) {
    platform::File file;
    uint8_t bytes[kContainerHeaderBytes];
    size_t got = 0;
    ContainerHeader header;
    if (!file.OpenRead(container) || !file.Read(bytes, sizeof bytes, &got)) return false;
    if (!ReadContainerHeader(bytes, got, &header) || header.magic != kContainerMagic) return false;
    return header.plainSize == static_cast<uint32_t>(plainSize) &&
           DecipherStoredName(header) == item.name.substr(0, kStoredNameUnits);
}

uint64_t FileSize(const platform::Path& path) {
    platform::File file;
    uint64_t size = 0;
    if (!file.OpenRead(path) || !file.Size(&size)) return 0;
    return size;
}

}  // namespace

int RunEncrypt(CommandContext& context) {
    DriveFacts drive;
    std::vector<platform::Path> paths;
    const int opened = OpenVaultWithPaths(context.args, context.secrets, &drive, &paths);
    if (opened != kExitOk) return opened;
    for (const platform::Path& path : paths) {
        if (!IsFolder(path) && IsHiddenListName(FileNameOf(path))) {
            ReportError(Shown(path) + " belongs to the program and is never encrypted");
            return kExitUsage;
        }
    }

    int failures = 0;
    int encrypted = 0;
    bool cancelled = false;
    {
        CEncryptJob job;
        EncryptScan scan(drive.root, job);
        for (const platform::Path& path : paths) scan.Add(path);
        failures += scan.failures();
        std::vector<uint64_t> sizes;
        for (const EncryptWorkItem& item : job.items()) sizes.push_back(FileSize(item.source));
        cancelled = job.Run() == 2;

        // With scrambled names the container sits beside the plain file,
        // which goes only once its container exists.
        g_config.Load();
        const bool scrambled = g_config.scrambleNames() == 1;
        for (size_t i = 0; i < job.items().size(); ++i) {
            const EncryptWorkItem& item = job.items()[i];
            if (!item.enabled) continue;
            const bool done = scrambled ? item.destination != item.source && HoldsFile(item.destination, item, sizes[i])
                                        : HoldsFile(item.destination, item, sizes[i]);
            if (!done) {
                if (!cancelled) ++failures;
                continue;
            }
            if (scrambled && platform::FileExists(item.source)) DeleteFileReporting(item.source);
            ++encrypted;
        }
    }
    if (cancelled || Interrupted()) {
        ReportError("interrupted; " + std::to_string(encrypted) + " files were encrypted");
        return kExitInterrupted;
    }
    return failures == 0 && context.prompt.notices() == 0 ? kExitOk : kExitFailed;
}
