/*
 * Offers two ways out of a lost password: a new one set with the recovery answer to the stored
 * question, or, after a confirmation, a reset of the vault. Each path hands its CredentialOutcome
 * to ApplyEnding, and the message line is painted red.
 */
#include "dialogs/LostPasswordDialog.h"

#include "crypto/SecretText.h"
#include "dialogs/Ending.h"
#include "dialogs/ResetConfirmDialog.h"
#include "platform/Capacities.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "vault/VaultConfig.h"

namespace {

constexpr size_t kEntryUnits = capacity::kEntryUnits;
constexpr COLORREF kMessageColour = RGB(255, 0, 0);

}  // namespace

void CLostPasswordDialog::Run(HWND parent) { DoModal(parent, IDD_LOST_PASSWORD); }

bool CLostPasswordDialog::OnInit() {
    SetItemText(IDC_LOST_MESSAGE, u"");
    // When the configuration cannot be loaded, the question keeps the text it has from the
    // resource.
    if (g_config.Load()) SetItemText(IDC_LOST_QUESTION, g_config.question());
    return true;
}

void CLostPasswordDialog::ChangeWithAnswer() {
    SecretText answer;
    ReadSecret(IDC_LOST_ANSWER, kEntryUnits, &answer);
    SecretText newPassword;
    ReadSecret(IDC_LOST_NEW, kEntryUnits, &newPassword);
    SecretText confirmation;
    ReadSecret(IDC_LOST_CONFIRM, kEntryUnits, &confirmation);
    const CredentialOutcome outcome = ChangePasswordWithAnswer(answer.str(), newPassword.str(), confirmation.str());
    // A refused change keeps the dialog open with the outcome's line shown.
    if (!outcome.closeDialog) {
        SetItemText(IDC_LOST_MESSAGE, outcome.messageLine);
        return;
    }
    // The dialog is ended before the outcome is applied, which may quit or exit the process.
    End(IDOK);
    ApplyEnding(outcome);
}

void CLostPasswordDialog::Reset() {
    CResetConfirmDialog confirm;
    // Declining the confirmation changes nothing; after a reset, this dialog is not ended here.
    if (!confirm.Run(hwnd())) return;
    ApplyEnding(ResetVault());
}

bool CLostPasswordDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDOK: ChangeWithAnswer(); return true;
    case IDC_LOST_RESET: Reset(); return true;
    case IDCANCEL: End(IDCANCEL); return true;
    default: return false;
    }
}

INT_PTR CLostPasswordDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    // Only the message line is coloured: red text on a transparent background over the button-face
    // brush. Every other message is left to the default handling.
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == Item(IDC_LOST_MESSAGE)) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kMessageColour);
        SetBkMode(dc, TRANSPARENT);
        *handled = true;
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    }
    *handled = false;
    return 0;
}
