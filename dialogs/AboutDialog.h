// The About box (dialog 103), modal to its owner.
#pragma once
#include <windows.h>

#include "win/Dialog.h"

class CAboutDialog : public CDialog {
public:
    void Run(HWND owner);
    bool closed = false;

protected:
    bool OnCommand(int id, int code, HWND control) override;
};
