// Reset confirmation (dialog 318), asked before the drive's credentials are forgotten.
#pragma once
#include "win/Dialog.h"

class CResetConfirmDialog : public CDialog {
public:
    // True when the user chose "Reset Password".
    bool Run(HWND parent);
    bool confirmed = false;

protected:
    bool OnCommand(int id, int code, HWND control) override;
};
