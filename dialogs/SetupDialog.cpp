/*
 * Runs first-run setup as a modal dialog. Every command other than OK or Cancel refreshes the
 * dialog: it regenerates the file key, stores the question and the naming choice in g_config,
 * shows the password strength and the entry checks, and enables OK only when the entries pass and
 * a key was made. OK sends the password and answer to FirstRunSetup, closes the dialog and applies
 * the outcome's ending.
 */
#include "dialogs/SetupDialog.h"

#include "crypto/SecretText.h"
#include "dialogs/Ending.h"
#include "platform/Capacities.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "vault/PasswordRules.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

// One entry capacity for the password, confirmation, question and answer edits.
constexpr size_t kEntryUnits = capacity::kEntryUnits;

}  // namespace

bool CSetupDialog::Run(HWND parent) {
    completed = false;
    DoModal(parent, IDD_SETUP);
    return completed;
}

bool CSetupDialog::OnInit() {
    completed = false;
    Refresh();
    SetChecked(IDC_SETUP_SCRAMBLE, true);
    SetItemText(IDC_SETUP_QUESTION, u"What is the name of your childhood best friend?");
    // The edit's change notice normally refreshes; this does not depend on it.
    Refresh();
    ShowItem(IDC_SETUP_SCRAMBLE, false);
    return true;
}

void CSetupDialog::Refresh() {
    // Without a fresh key the drive would get a stale or empty one.
    keyReady_ = GenerateFileKey();

    SecretText password, confirmation, answer;
    ReadSecret(IDC_SETUP_PASSWORD, kEntryUnits, &password);
    ReadSecret(IDC_SETUP_CONFIRM, kEntryUnits, &confirmation);
    // The question is cut to one unit below the capacity passed to ReadSecret.
    const std::u16string question = ItemText(IDC_SETUP_QUESTION).substr(0, kEntryUnits - 1);
    ReadSecret(IDC_SETUP_ANSWER, kEntryUnits, &answer);
    g_config.setQuestion(question);
    g_config.SetNewVaultDefaults(IsChecked(IDC_SETUP_SCRAMBLE));

    SetItemText(IDC_SETUP_STRENGTH, StrengthLabel(PasswordStrengthScore(password.str())));
    const SetupEntryCheck check = CheckSetupEntries(password.str(), confirmation.str(), question, answer.str());
    SetItemText(IDC_SETUP_MATCH, check.matchMessage);
    SetItemText(IDC_SETUP_ANSWER_MESSAGE, check.answerMessage);
    // Both conditions are needed: valid entries with no fresh key still keep OK disabled.
    EnableItem(IDOK, check.confirmEnabled && keyReady_);
}

void CSetupDialog::Confirm() {
    // Enter in an edit can send IDOK while the button is disabled.
    if (!IsWindowEnabled(Item(IDOK))) return;
    SecretText password, answer;
    ReadSecret(IDC_SETUP_PASSWORD, kEntryUnits, &password);
    ReadSecret(IDC_SETUP_ANSWER, kEntryUnits, &answer);
    const CredentialOutcome outcome = FirstRunSetup(password.str(), answer.str());
    // Only an outcome with no ending counts as completed; End comes before ApplyEnding, so the
    // ending runs after the dialog is asked to close.
    completed = outcome.ending == CredentialOutcome::kNone;
    End(IDOK);
    ApplyEnding(outcome);
}

bool CSetupDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDOK: Confirm(); return true;
    case IDCANCEL:
        completed = false;
        End(IDCANCEL);
        return true;
    default:
        // Edit change notices land here; before the window exists there is nothing to read.
        // Returning false leaves the command to default handling.
        if (hwnd()) Refresh();
        return false;
    }
}
