// The password change, with the old password or through the recovery
// answer, under the same rules and messages as the two dialogs: entries are
// cut to the dialogs' lengths, the new password needs 8 characters and its
// confirmation, and only the password's wrap of the file key is replaced.
#include <cstdio>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "platform/Capacities.h"
#include "platform/Text.h"
#include "vault/Credentials.h"
#include "vault/VaultConfig.h"

namespace {

// The change dialog's edits hold 63 characters, the lost-password dialog's 127.
constexpr size_t kChangeUnits = 64;
constexpr size_t kRecoveryUnits = capacity::kEntryUnits;

bool ReadEntry(SecretSource& secrets, const char* prompt, size_t units, SecretText* entry) {
    std::string error;
    if (!secrets.Read(prompt, entry, &error)) {
        ReportError(error);
        return false;
    }
    entry->Truncate(units);
    return true;
}

int ExitCodeOf(const CredentialOutcome& outcome) {
    if (!outcome.messageLine.empty()) {
        std::fprintf(stderr, "%s\n", platform::ToUtf8(outcome.messageLine).c_str());
        return kExitRefused;
    }
    if (outcome.ending == CredentialOutcome::kExitNow) return kExitFailed;
    return outcome.closeDialog ? kExitOk : kExitRefused;
}

}  // namespace

int RunPasswd(CommandContext& context) {
    DriveFacts drive;
    int code = OpenDrive(context.args, &drive);
    if (code == kExitOk) code = OpenConfiguration(drive);
    if (code != kExitOk) return code;

    SecretSource& secrets = context.secrets;
    if (context.args.recovery) {
        std::fprintf(stderr, "Recovery question: %s\n", Shown(g_config.question()).c_str());
        SecretText answer, password, confirmation;
        if (!ReadEntry(secrets, "Answer: ", kRecoveryUnits, &answer) ||
            !ReadEntry(secrets, "New password: ", kRecoveryUnits, &password) ||
            !ReadEntry(secrets, "Confirm new password: ", kRecoveryUnits, &confirmation))
            return kExitUsage;
        const CredentialOutcome outcome = ChangePasswordWithAnswer(answer.str(), password.str(), confirmation.str());
        return ExitCodeOf(outcome);
    }
    SecretText old, password, confirmation;
    if (!ReadEntry(secrets, "Old password: ", kChangeUnits, &old) ||
        !ReadEntry(secrets, "New password: ", kChangeUnits, &password) ||
        !ReadEntry(secrets, "Confirm new password: ", kChangeUnits, &confirmation))
        return kExitUsage;
    const int before = context.prompt.notices();
    const CredentialOutcome outcome = ChangePassword(nullptr, old.str(), password.str(), confirmation.str());
    // A wrong old password is told in a message box and leaves the dialog open.
    if (!outcome.closeDialog && outcome.messageLine.empty() && context.prompt.notices() > before) return kExitRefused;
    return ExitCodeOf(outcome);
}
