// Decrypts containers back into plain files under the window's rules, which
// the planning shared with the window applies. In place: each container
// becomes its stored name beside it, folders to any depth. With --to:
// containers are decrypted into the folder, plain files are copied, and a
// folder is mirrored below it with its sub-folders.
#include <vector>

#include "cli/CommandObserver.h"
#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "engine/DecryptJob.h"
#include "engine/WorkItems.h"
#include "plan/DecryptPlan.h"

int RunDecrypt(CommandContext& context) {
    DriveFacts drive;
    std::vector<platform::Path> paths;
    const int opened = OpenVaultWithPaths(context.args, context.secrets, &drive, &paths);
    if (opened != kExitOk) return opened;
    const platform::Path target = context.args.to ? ResolvePath(*context.args.to) : platform::Path();

    CDecryptJob job;
    CommandObserver observer(drive.root);
    DecryptPlan plan(job, observer);
    for (const platform::Path& path : paths) {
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
    const bool cancelled = job.Run() == 2;
    int failures = plan.failures() + observer.failures();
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
