#include "dialogs/SetupDialog.h"

#include "dialogs/Ending.h"
#include "platform/Capacities.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "vault/PasswordRules.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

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

    const std::u16string password = ItemText(IDC_SETUP_PASSWORD).substr(0, kEntryUnits - 1);
    const std::u16string confirmation = ItemText(IDC_SETUP_CONFIRM).substr(0, kEntryUnits - 1);
    const std::u16string question = ItemText(IDC_SETUP_QUESTION).substr(0, kEntryUnits - 1);
    const std::u16string answer = ItemText(IDC_SETUP_ANSWER).substr(0, kEntryUnits - 1);
    g_config.setQuestion(question);
    g_config.SetNewVaultDefaults(IsChecked(IDC_SETUP_SCRAMBLE));

    SetItemText(IDC_SETUP_STRENGTH, StrengthLabel(PasswordStrengthScore(password)));
    const SetupEntryCheck check = CheckSetupEntries(password, confirmation, question, answer);
    SetItemText(IDC_SETUP_MATCH, check.matchMessage);
    SetItemText(IDC_SETUP_ANSWER_MESSAGE, check.answerMessage);
    EnableItem(IDOK, check.confirmEnabled && keyReady_);
}

void CSetupDialog::Confirm() {
    // Enter in an edit can send IDOK while the button is disabled.
    if (!IsWindowEnabled(Item(IDOK))) return;
    const std::u16string password = ItemText(IDC_SETUP_PASSWORD).substr(0, kEntryUnits - 1);
    const std::u16string answer = ItemText(IDC_SETUP_ANSWER).substr(0, kEntryUnits - 1);
    const CredentialOutcome outcome = FirstRunSetup(password, answer);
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
        if (hwnd()) Refresh();
        return false;
    }
}
