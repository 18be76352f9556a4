// The credential transactions the setup, login, change-password and
// lost-password dialogs run. They show their messages through the prompt and
// tell the dialog what to do next; they never end the process themselves.
#pragma once
#include <string>

#include "platform/Prompt.h"
#include "vault/VaultConfig.h"

struct CredentialOutcome {
    enum Ending {
        kNone,      // the program goes on
        kPostQuit,  // post a quit message with exitCode and let the loops unwind
        kExitNow,   // end the process with exitCode at once
    };
    bool closeDialog = false;
    std::u16string messageLine;  // for the dialog's message line when it stays open
    Ending ending = kNone;
    int exitCode = 0;
};

// How a failed Save ends the program.
CredentialOutcome OutcomeOfSave(SaveStatus status);

// The first run's setup, with the file key already in the process-wide block.
CredentialOutcome FirstRunSetup(const std::u16string& password, const std::u16string& answer);
bool LoginCheck(const std::u16string& password);
CredentialOutcome ChangePassword(platform::WindowRef dialog, const std::u16string& oldPassword,
                                 const std::u16string& newPassword, const std::u16string& confirmation);
CredentialOutcome ChangePasswordWithAnswer(const std::u16string& answer, const std::u16string& newPassword,
                                           const std::u16string& confirmation);
// Forgets the drive's credentials: the next start runs first-run setup and
// files encrypted under the old key can no longer be read.
CredentialOutcome ResetVault();
