// Change password (dialog 159): a new password in place of the old one.
#pragma once
#include "win/Dialog.h"

class CChangePasswordDialog : public CDialog {
public:
    void Run(HWND parent);

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    void Change();
};
