// Login (dialog 313): unlocks the drive's file key with the password.
#pragma once
#include "win/Dialog.h"

class CLoginDialog : public CDialog {
public:
    // True when the password was right.
    bool Run(HWND parent);
    bool loggedIn = false;

    // The password edit's messages: a key press or the focus arriving may
    // change what the Caps Lock line should say.
    LRESULT HandleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    void ShowCapsLockLine();
};

// Whether Caps Lock is on; the keyboard is asked unless a test gives another
// answer (nullptr gives the keyboard back).
using CapsLockProbe = bool (*)();
void SetCapsLockProbe(CapsLockProbe probe);
