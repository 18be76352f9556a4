// Decrypts containers back into plain files under the window's rules, which
// the planning shared with the window applies. In place: each container
// becomes its stored name beside it, folders to any depth. With --to:
// containers are decrypted into the folder, plain files are copied, and a
// folder is mirrored below it with its sub-folders. A damaged container
// among them is reported with what is wrong with it, as `verify` says it,
// and left as it is.
#include <algorithm>
#include <vector>

#include "cli/CommandObserver.h"
#include "cli/Commands.h"
#include "cli/ContainerCheck.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "engine/DecryptJob.h"
#include "engine/WorkItems.h"
#include "plan/DecryptPlan.h"

namespace {

// The damaged containers among the files given and below the folders given,
// each reported once. The job would only call them unreadable, and a
// container of another vault would pass for a plain file.
std::vector<platform::Path> ReportDamaged(const std::vector<platform::Path>& paths, int* failures) {
    std::vector<platform::Path> files;
    for (const platform::Path& path : paths) {
        if (!platform::IsFolder(path)) {
            files.push_back(path);
            continue;
        }
        const bool hasSeparator = !path.empty() && path.back() == platform::kPathSeparator;
        CollectListedFiles(hasSeparator ? path : path + platform::kPathSeparator, &files, failures);
    }
    std::vector<platform::Path> damaged;
    for (const platform::Path& file : files) {
        const ContainerFinding finding = CheckContainerHeader(file);
        if (!finding.candidate || finding.problem.empty()) continue;
        ReportError(Shown(file) + ": " + finding.problem);
        damaged.push_back(file);
        ++*failures;
    }
    return damaged;
}

bool IsAmong(const platform::Path& path, const std::vector<platform::Path>& paths) {
    return std::any_of(paths.begin(), paths.end(), [&](const platform::Path& p) { return SamePath(p, path); });
}

}  // namespace

int RunDecrypt(CommandContext& context) {
    DriveFacts drive;
    std::vector<platform::Path> paths;
    const int opened = OpenVaultWithPaths(context.args, context.secrets, &drive, &paths);
    if (opened != kExitOk) return opened;
    const platform::Path target = context.args.to ? ResolvePath(*context.args.to) : platform::Path();

    int damagedCount = 0;
    const std::vector<platform::Path> damaged = ReportDamaged(paths, &damagedCount);
    CDecryptJob job;
    CommandObserver observer(drive.root);
    DecryptPlan plan(job, observer);
    for (const platform::Path& path : paths) {
        if (IsAmong(path, damaged)) continue;
        const bool isRoot = SamePath(path + platform::kPathSeparator, drive.root) || SamePath(path, drive.root);
        if (!context.args.to) {
            if (platform::IsFolder(path))
                plan.AddTreeInPlace(path);
            else
                plan.AddInPlace(path, true);
        } else if (platform::IsFolder(path)) {
            // The folder given is the one the command stands in: its contents
            // land in the target, or the root's do, directly.
            const platform::Path folder = isRoot ? drive.root : path;
            plan.AddFolder(folder, target);
        } else {
            plan.AddInto(path, target);
        }
    }
    std::vector<DecryptWorkItem>& items = job.items();
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const DecryptWorkItem& item) { return IsAmong(item.source, damaged); }),
                items.end());
    const bool cancelled = job.Run() == 2;
    int failures = plan.failures() + observer.failures() + damagedCount;
    int decrypted = 0;
    for (const DecryptWorkItem& item : job.items()) {
        if (!platform::FileExists(item.destination) ||
            (item.removeSource && platform::FileExists(item.source) && !SamePath(item.source, item.destination)))
            ++failures;
        else
            ++decrypted;
    }
    if (cancelled || Interrupted()) {
        ReportError("interrupted");
        return kExitInterrupted;
    }
    ReportSummary("decrypted", decrypted, context.prompt.declined(), failures);
    return failures == 0 && context.prompt.notices() == 0 && context.prompt.declined() == 0 ? kExitOk : kExitFailed;
}
