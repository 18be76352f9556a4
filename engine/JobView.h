// How a running job is shown. The Windows program shows the progress dialog;
// without one (tests, the command line) the job simply runs to its end.
#pragma once
#include <cstdint>

class CEncryptJob;
class CDecryptJob;
class CJobBase;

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
    // Returns once the job's worker has finished. After a Cancel the worker
    // may still show a message owned by a window of this thread: a view with
    // windows keeps serving them meanwhile, or both threads would wait for ever.
    virtual void WaitForWorker(CJobBase& job);
};

JobView& CurrentJobView();
// nullptr restores the view that only waits.
void SetJobView(JobView* view);
