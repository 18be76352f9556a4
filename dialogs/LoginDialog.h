// Login (dialog 313): unlocks the drive's file key with the password.
#pragma once
#include "win/Dialog.h"

class CLoginDialog : public CDialog {
public:
    // True when the password was right.
    bool Run(HWND parent);
    bool loggedIn = false;

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
};
