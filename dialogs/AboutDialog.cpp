/*
 * Shows the About box modally; OK or Cancel sets closed and ends it.
 */
#include "dialogs/AboutDialog.h"

#include "res/resource.h"

void CAboutDialog::Run(HWND owner) { DoModal(owner, IDD_ABOUT); }

bool CAboutDialog::OnCommand(int id, int, HWND) {
    if (id != IDOK && id != IDCANCEL) return false;
    closed = true;
    End(id);
    return true;
}
