// The progress dialog (154) of encryption and decryption jobs, and the
// JobView that shows it in the Windows program.
#pragma once
#include "engine/JobView.h"

class CProgressView : public JobView {
public:
    // Owned by the main window; 0 when the worker finished, 2 when cancelled.
    int ShowEncryptProgress(CEncryptJob& job) override;
    // Owned by the active window; 1 when the worker finished, 2 when cancelled.
    int ShowDecryptProgress(CDecryptJob& job) override;
    // Restarts the main window's list-refresh timer; callable from any thread.
    void RefreshListSoon(uint32_t milliseconds) override;
    void KeepResponsive() override;
    // Serves this thread's messages until the worker has finished: the
    // worker may be showing a message owned by the main window.
    void WaitForWorker(CJobBase& job) override;
};

// Makes the jobs show dialog 154; called once at start-up.
void InstallProgressDialogs();
