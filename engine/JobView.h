// How a running job is shown. The Windows program shows the progress dialog;
// without one (tests, the command line) the job simply runs to its end.
#pragma once
#include <cstdint>

class CEncryptJob;
class CDecryptJob;

class JobView {
public:
    virtual ~JobView() = default;
    // Return when the job's worker has finished or the user cancelled (after
    // calling the job's Cancel): 0 or 1 finished, 2 cancelled.
    virtual int ShowEncryptProgress(CEncryptJob& job) = 0;
    virtual int ShowDecryptProgress(CDecryptJob& job) = 0;
    // An encryption job ended: the file list should be read again soon.
    virtual void RefreshListSoon(uint32_t /*milliseconds*/) {}
    // Called while waiting for another thread's job, so that this thread's
    // windows stay responsive.
    virtual void KeepResponsive() {}
};

JobView& CurrentJobView();
// nullptr restores the view that only waits.
void SetJobView(JobView* view);
