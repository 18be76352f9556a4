#include "dialogs/LoginDialog.h"

#include "crypto/SecretText.h"
#include "dialogs/LostPasswordDialog.h"
#include "platform/Capacities.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "win/ControlSubclass.h"

namespace {

constexpr size_t kEntryUnits = capacity::kEntryUnits;

bool KeyboardCapsLock() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

CapsLockProbe g_capsLock = &KeyboardCapsLock;

}  // namespace

void SetCapsLockProbe(CapsLockProbe probe) { g_capsLock = probe ? probe : &KeyboardCapsLock; }

bool CLoginDialog::Run(HWND parent) {
    loggedIn = false;
    DoModal(parent, IDD_LOGIN);
    return loggedIn;
}

bool CLoginDialog::OnInit() {
    loggedIn = false;
    ShowItem(IDC_LOGIN_INCORRECT, false);
    SubclassControl(Item(IDC_LOGIN_PASSWORD), this);
    ShowCapsLockLine();
    // Started from a stick's autorun, the dialog would otherwise open behind
    // the window that had the focus.
    SetForegroundWindow(hwnd());
    BringWindowToTop(hwnd());
    SetFocus(Item(IDC_LOGIN_PASSWORD));
    SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowLongPtrW(hwnd(), GWL_EXSTYLE, 0);
    return false;  // the focus was set here
}

bool CLoginDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDOK: {
        SecretText password;
        ReadSecret(IDC_LOGIN_PASSWORD, kEntryUnits, &password);
        if (LoginCheck(password.str())) {
            loggedIn = true;
            End(IDOK);
        } else if (!password.str().empty()) {
            ShowItem(IDC_LOGIN_INCORRECT, true);
        }
        return true;
    }
    case IDCANCEL:
        loggedIn = false;
        End(IDCANCEL);
        return true;
    case IDC_LOGIN_LOST: {
        CLostPasswordDialog lost;
        lost.Run(GetDesktopWindow());
        return true;
    }
    default:
        ShowItem(IDC_LOGIN_INCORRECT, false);
        ShowCapsLockLine();
        return false;
    }
}

LRESULT CLoginDialog::HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallControlProc(control, message, wParam, lParam);
    // A password typed with Caps Lock on looks right and is refused: the line
    // says why before the attempt.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SETFOCUS) ShowCapsLockLine();
    return result;
}

void CLoginDialog::ShowCapsLockLine() { ShowItem(IDC_LOGIN_CAPS_LOCK, g_capsLock()); }
