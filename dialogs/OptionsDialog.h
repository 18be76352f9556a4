// Program options (dialog 320): the Attributes column and the idle close.
#pragma once
#include "win/Dialog.h"

class COptionsDialog : public CDialog {
public:
    // True when OK stored the options.
    bool Run(HWND parent);
    bool accepted = false;

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    void Accept();
};
