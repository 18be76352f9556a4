// Whether the drive is a vault and whether its configuration opens with the
// figures used; asks for no password.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"

int RunStatus(CommandContext& context) {
    DriveFacts drive;
    // A drive that cannot be located ends here; OpenDrive has already reported why.
    const int opened = OpenDrive(context.args, &drive);
    if (opened != kExitOk) return opened;
    std::printf("Drive:          %s\n", Shown(drive.root).c_str());
    std::printf("Volume figures: %s\n", FiguresText(drive.facts).c_str());
    std::printf("                (%s)\n", drive.origin.c_str());
    const bool present = platform::FileExists(g_config.FilePath());
    if (context.args.config) {
        std::printf("Configuration:  %s%s\n", Shown(g_config.FilePath()).c_str(), present ? "" : " (missing)");
        if (!present) {
            // Standard output is flushed before OpenConfiguration writes its reason to standard
            // error, so the two keep their order on a terminal.
            std::fflush(stdout);
            return OpenConfiguration(drive);
        }
    } else {
        std::printf("Configuration:  %s\n", present ? "present" : "none: not a Vaultkeep drive");
    }
    // Without --config, a missing file only prints this hint and returns kExitNoVault.
    if (!present) {
        std::printf(
            "                (a drive's folder finds the vault above it; otherwise give its root with --drive)\n");
        return kExitNoVault;
    }
    const bool opens = g_config.Load();
    std::printf("Opens here:     %s\n", opens ? "yes" : "no");
    if (!opens) {
        std::fflush(stdout);
        // OpenConfiguration loads the file again and reports why it fails, with the figures used.
        return OpenConfiguration(drive);
    }
    // Only the value 1 counts as on.
    std::printf("Scrambled names: %s\n", g_config.scrambleNames() == 1 ? "on" : "off");
    std::printf("Recovery question: %s\n", Shown(g_config.question()).c_str());
    return kExitOk;
}
