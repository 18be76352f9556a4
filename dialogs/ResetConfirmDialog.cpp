/*
 * Shows the reset confirmation modally; OK sets confirmed and ends with 1, Cancel clears it and
 * ends with 0, and Run returns the flag.
 */
#include "dialogs/ResetConfirmDialog.h"

#include "res/resource.h"

bool CResetConfirmDialog::Run(HWND parent) {
    confirmed = false;
    DoModal(parent, IDD_RESET_CONFIRM);
    return confirmed;
}

bool CResetConfirmDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDOK:
        confirmed = true;
        End(1);
        return true;
    case IDCANCEL:
        confirmed = false;
        End(0);
        return true;
    default: return false;
    }
}
