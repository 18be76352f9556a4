// First-run setup (dialog 310): password, recovery question and answer.
#pragma once
#include "win/Dialog.h"

class CSetupDialog : public CDialog {
public:
    // True when the configuration was written.
    bool Run(HWND parent);
    bool completed = false;

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    void Refresh();
    void Confirm();

    bool keyReady_ = false;
};
