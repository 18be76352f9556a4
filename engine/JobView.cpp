/*
 * Supplies the fallback view, which blocks in one-second waits until the worker finishes, and
 * holds the view that CurrentJobView returns, falling back to the waiting view when none is set.
 */
#include "engine/JobView.h"

#include <atomic>

#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"

namespace {

class WaitingView : public JobView {
public:
    int ShowEncryptProgress(CEncryptJob& job) override {
        while (!job.WaitFinished(kWaitSliceMs)) {
        }
        // A finished encryption reports 0 and a finished decryption 1; an aborted job of either
        // kind reports 2.
        return job.Aborted() ? 2 : 0;
    }
    int ShowDecryptProgress(CDecryptJob& job) override {
        while (!job.WaitFinished(kWaitSliceMs)) {
        }
        return job.Aborted() ? 2 : 1;
    }

private:
    static constexpr uint32_t kWaitSliceMs = 1000;
};

WaitingView g_waitingView;
constexpr uint32_t kWorkerWaitSliceMs = 1000;
// Atomic because the view may be set by one thread and read by another.
std::atomic<JobView*> g_view{nullptr};

}  // namespace

void JobView::WaitForWorker(CJobBase& job) {
    while (!job.WaitFinished(kWorkerWaitSliceMs)) {
    }
}

JobView& CurrentJobView() {
    JobView* view = g_view.load();
    return view ? *view : g_waitingView;
}

void SetJobView(JobView* view) { g_view = view; }
