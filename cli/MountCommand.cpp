// vaultkeep mount MOUNTPOINT: the vault opened as every command opens it
// (which also finishes what an interrupted mount was sealing), then served
// until it is unmounted.
#include <sys/stat.h>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Mount.h"
#include "cli/Session.h"

#ifndef VAULTKEEP_HAS_MOUNT
bool MountIsBuiltIn() { return false; }
int ServeMount(const MountOptions&) { return kExitFailed; }
#endif

int RunMount(CommandContext& context) {
    if (!MountIsBuiltIn()) {
        ReportError(
            "this vaultkeep was built without the mount: it needs Linux and libfuse3 (libfuse3-dev) at "
            "build time");
        return kExitFailed;
    }
    const std::string& mountPoint = context.args.paths[0];
    struct stat st;
    if (stat(mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ReportError("the mount point " + mountPoint + " is no folder");
        return kExitUsage;
    }
    DriveFacts drive;
    const int opened = OpenVault(context.args, context.secrets, &drive);
    if (opened != kExitOk) return opened;
    MountOptions options;
    options.driveRoot = drive.root;
    options.mountPoint = Shown(ResolvePath(mountPoint));
    options.plainNew = context.args.plainNew;
    if (IsOnDrive(drive.root, ResolvePath(mountPoint))) {
        ReportError("the mount point must lie outside the drive");
        return kExitUsage;
    }
    return ServeMount(options);
}
