// Encrypts files where they lie, and every file below a folder, under the
// window's rules, which the planning shared with the window applies.
#include <vector>

#include "cli/CommandObserver.h"
#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "engine/ContainerIo.h"
#include "engine/EncryptJob.h"
#include "plan/EncryptPlan.h"
#include "rules/ListTexts.h"
#include "vault/VaultConfig.h"

// Opens the vault and refuses program-owned list files named directly. It then plans, runs and
// finishes one encrypt job over every path, and turns the counts into the exit code.
int RunEncrypt(CommandContext& context) {
    DriveFacts drive;
    std::vector<platform::Path> paths;
    const int opened = OpenVaultWithPaths(context.args, context.secrets, &drive, &paths);
    if (opened != kExitOk) return opened;
    for (const platform::Path& path : paths) {
        // Only files are checked by name; a folder is passed to the plan whole.
        if (!platform::IsFolder(path) && IsHiddenListName(FileNameOf(path))) {
            ReportError(Shown(path) + " belongs to the program and is never encrypted");
            return kExitUsage;
        }
    }

    int failures = 0;
    int encrypted = 0;
    bool cancelled = false;
    {
        CEncryptJob job;
        CommandObserver observer(drive.root);
        EncryptPlan plan(job, g_config.scrambleNames() == 1, observer);
        for (const platform::Path& path : paths) plan.Add(path);
        plan.NoteDestinations();
        // A result of 2 is taken as cancellation.
        cancelled = job.Run() == 2;
        const std::vector<bool> done = plan.FinishAfterJob();
        // The done list has one flag per job item. A missing item counts as failed only if it was
        // enabled and the job was not cancelled, so skipped items are not failures.
        for (size_t i = 0; i < done.size(); ++i) {
            if (done[i])
                ++encrypted;
            else if (job.items()[i].enabled && !cancelled)
                ++failures;
        }
        // Failures the observer reported are added to the job's own.
        failures += observer.failures();
    }
    if (cancelled || Interrupted()) {
        ReportError("interrupted; " + std::to_string(encrypted) + " files were encrypted");
        return kExitInterrupted;
    }
    ReportSummary("encrypted", encrypted, context.prompt.declined(), failures);
    // Any failure, notice or declined question makes the run kExitFailed.
    return failures == 0 && context.prompt.notices() == 0 && context.prompt.declined() == 0 ? kExitOk : kExitFailed;
}
