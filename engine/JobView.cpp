#include "engine/JobView.h"

#include <atomic>

#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "platform/Clock.h"

namespace {

class WaitingView : public JobView {
public:
    int ShowEncryptProgress(CEncryptJob& job) override {
        while (!job.Finished()) platform::SleepMs(5);
        return job.Aborted() ? 2 : 0;
    }
    int ShowDecryptProgress(CDecryptJob& job) override {
        while (!job.Finished()) platform::SleepMs(5);
        return job.Aborted() ? 2 : 1;
    }
};

WaitingView g_waitingView;
std::atomic<JobView*> g_view{nullptr};

}  // namespace

JobView& CurrentJobView() {
    JobView* view = g_view.load();
    return view ? *view : g_waitingView;
}

void SetJobView(JobView* view) { g_view = view; }
