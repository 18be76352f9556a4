/*
 * Runs the credential transactions over the process-wide key block g_vaultKey and the
 * configuration g_config. Each one wraps or unwraps the file key with a password or recovery
 * answer, saves the configuration, and turns the result into a CredentialOutcome. The two password
 * changes unwrap into a local block, not g_vaultKey, and that block is wiped on return. Both
 * changes end a successful save by posting a quit so that the program restarts.
 */
#include "vault/Credentials.h"

#include <cstring>

#include "crypto/SecureZero.h"
#include "platform/DeleteFileReporting.h"
#include "vault/VaultSession.h"

namespace {

// Unwrapped copies of the file key do not outlive the transaction.
struct LocalKey {
    // The destructor zeroes the block on every return path, the early ones included.
    CVaultKey block{};
    ~LocalKey() { SecureZero(&block, sizeof block); }
};

CredentialOutcome Quit(int code) {
    CredentialOutcome outcome;
    outcome.closeDialog = true;
    outcome.ending = CredentialOutcome::kPostQuit;
    outcome.exitCode = code;
    return outcome;
}

CredentialOutcome StayOpen(const std::u16string& messageLine) {
    CredentialOutcome outcome;
    outcome.messageLine = messageLine;
    return outcome;
}

}  // namespace

// kSaved keeps the default outcome, with the dialog open and no ending; no space posts a quit with
// code 0, and a failed write exits at once with code 1.
CredentialOutcome OutcomeOfSave(SaveStatus status) {
    CredentialOutcome outcome;
    switch (status) {
    case SaveStatus::kSaved: break;
    case SaveStatus::kNoSpace: outcome = Quit(0); break;
    case SaveStatus::kWriteFailed:
        outcome.closeDialog = true;
        outcome.ending = CredentialOutcome::kExitNow;
        outcome.exitCode = 1;
        break;
    }
    return outcome;
}

// The answer wrap comes before the password wrap. The dialog closes even when the save succeeds,
// and any failure ending comes from OutcomeOfSave.
CredentialOutcome FirstRunSetup(const std::u16string& password, const std::u16string& answer) {
    WrapWithAnswer(answer);
    WrapWithPassword(password, g_vaultKey);
    CredentialOutcome outcome = OutcomeOfSave(g_config.Save(nullptr));
    outcome.closeDialog = true;
    return outcome;
}

bool LoginCheck(const std::u16string& password) {
    // An empty password fails before the file is read, so it never reaches the unwrap.
    if (password.empty()) return false;
    if (!g_config.Load()) return false;
    return UnwrapWithPassword(password, g_vaultKey);
}

CredentialOutcome ChangePassword(platform::WindowRef dialog, const std::u16string& oldPassword,
                                 const std::u16string& newPassword, const std::u16string& confirmation) {
    LocalKey local;
    // A wrong old password gets its own message box and leaves the message line empty.
    if (!UnwrapWithPassword(oldPassword, local.block)) {
        platform::ShowMessage(dialog,
                              u"I'm sorry, the password you entered in the first box did not match the password "
                              u"for this drive",
                              u"Password Change Error", platform::kMbOk);
        return StayOpen(u"");
    }
    std::u16string message;
    if (!CheckNewPassword(newPassword, confirmation, &message)) return StayOpen(message);

    // Rewraps the key recovered with the old password under the new one.
    WrapWithPassword(newPassword, local.block);
    const SaveStatus saved = g_config.Save(dialog);
    if (saved != SaveStatus::kSaved) return OutcomeOfSave(saved);
    platform::ShowMessage(dialog,
                          u"Your password has been changed for this drive.\r\n\r\nVaultkeep will now need to be "
                          u"restarted.  When you click OK the program will exit.",
                          u"Password Change Complete", platform::kMbOk);
    return Quit(0);
}

CredentialOutcome ChangePasswordWithAnswer(const std::u16string& answer, const std::u16string& newPassword,
                                           const std::u16string& confirmation) {
    std::u16string message;
    // Here the new password is checked before the answer, so a bad new password is reported even
    // when the answer is also wrong.
    if (!CheckNewPassword(newPassword, confirmation, &message)) return StayOpen(message);
    LocalKey local;
    if (!UnwrapWithAnswer(answer, local.block)) return StayOpen(u"That is not the current answer.");

    WrapWithPassword(newPassword, local.block);
    const SaveStatus saved = g_config.Save(nullptr);
    if (saved != SaveStatus::kSaved) return OutcomeOfSave(saved);
    platform::ShowMessage(nullptr, u"Your password has been changed.  The application must be restarted.",
                          u"Password Change", platform::kMbOk);
    return Quit(0);
}

CredentialOutcome ResetVault() {
    const platform::Path legacy = g_config.root() + kLegacyConfigFileName;
    const platform::Path current = g_config.FilePath();
    // Setting only the hidden attribute drops the read-only mark that Save leaves, which would
    // otherwise block the deletion.
    platform::SetAttributes(legacy, platform::kAttrHidden);
    platform::SetAttributes(current, platform::kAttrHidden);
    platform::RemoveFile(legacy);
    DeleteFileReporting(current);
    platform::ShowMessage(nullptr, u"The program needs to be restarted.", u"Vaultkeep", platform::kMbOk);
    // Quit supplies the closed dialog and exit code 0; the ending is then raised to an immediate
    // exit.
    CredentialOutcome outcome = Quit(0);
    outcome.ending = CredentialOutcome::kExitNow;
    return outcome;
}
