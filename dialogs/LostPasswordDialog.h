// Lost password (dialog 311): a new password through the recovery answer,
// or a reset of the drive's credentials.
#pragma once
#include "win/Dialog.h"

class CLostPasswordDialog : public CDialog {
public:
    void Run(HWND parent);

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

private:
    void ChangeWithAnswer();
    void Reset();
};
