// Checks every container of the drive without writing anything: the header
// is sane, the key id is this vault's, the stored name deciphers to a file
// name, and the payload is long enough to decipher to the stated size.
// Candidates are the files that start with the container magic and the
// files whose names end in ".vxx".
#include <cstdio>
#include <vector>

#include "cli/Commands.h"
#include "cli/ContainerCheck.h"
#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "cli/Session.h"
#include "cli/Terminal.h"

int RunVerify(CommandContext& context) {
    DriveFacts drive;
    const int opened = OpenVault(context.args, context.secrets, &drive);
    if (opened != kExitOk) return opened;

    std::vector<platform::Path> files;
    int problems = 0;
    CollectListedFiles(drive.root, &files, &problems);
    ProgressBar bar(context.showProgress);
    int containers = 0;
    for (size_t i = 0; i < files.size() && !Interrupted(); ++i) {
        const platform::Path& path = files[i];
        const std::string shown = Shown(path.substr(drive.root.size()));
        const ContainerFinding finding = CheckWholeContainer(path, [&](double fraction) {
            // The whole walk's share, so that the bar never goes back at the next file.
            bar.Show("Verifying", static_cast<unsigned>(i + 1), static_cast<unsigned>(files.size()),
                     (static_cast<double>(i) + fraction) / static_cast<double>(files.size()), shown);
        });
        if (!finding.candidate) continue;
        ++containers;
        if (finding.problem.empty()) continue;
        bar.Clear();
        std::printf("%s: %s\n", shown.c_str(), finding.problem.c_str());
        ++problems;
    }
    bar.Clear();
    if (Interrupted()) {
        ReportError("interrupted");
        return kExitInterrupted;
    }
    std::printf("%d containers checked, %d %s.\n", containers, problems, problems == 1 ? "problem" : "problems");
    return problems == 0 ? kExitOk : kExitFailed;
}
