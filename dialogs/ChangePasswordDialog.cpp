#include "dialogs/ChangePasswordDialog.h"

#include "crypto/SecretText.h"
#include "dialogs/Ending.h"
#include "res/resource.h"
#include "vault/Credentials.h"

namespace {

// This dialog's buffers are smaller than the other credential dialogs': a
// longer entry is cut, so it never matches a longer password set at setup.
constexpr size_t kEntryUnits = 64;

}  // namespace

void CChangePasswordDialog::Run(HWND parent) { DoModal(parent, IDD_CHANGE_PASSWORD); }

bool CChangePasswordDialog::OnInit() {
    SetItemText(IDC_CHANGE_MESSAGE, u"");
    return true;
}

void CChangePasswordDialog::Change() {
    SecretText oldPassword;
    ReadSecret(IDC_CHANGE_OLD, kEntryUnits, &oldPassword);
    SecretText newPassword;
    ReadSecret(IDC_CHANGE_NEW, kEntryUnits, &newPassword);
    SecretText confirmation;
    ReadSecret(IDC_CHANGE_CONFIRM, kEntryUnits, &confirmation);
    const CredentialOutcome outcome = ChangePassword(hwnd(), oldPassword.str(), newPassword.str(), confirmation.str());
    if (!outcome.closeDialog) {
        SetItemText(IDC_CHANGE_MESSAGE, outcome.messageLine);
        return;
    }
    End(IDOK);
    ApplyEnding(outcome);
}

bool CChangePasswordDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDOK: Change(); return true;
    case IDCANCEL: End(IDCANCEL); return true;
    default: return false;
    }
}
