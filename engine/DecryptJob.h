// Turns containers back into plain files, one worker thread per run, shown by
// the current JobView. A plain file appears only complete; a container is
// removed only once its plain file is complete, and a container moved off a
// full drive is put back if its decryption does not finish.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/JobProgress.h"
#include "engine/WorkItems.h"
#include "platform/Event.h"
#include "platform/Prompt.h"

class CDecryptJob {
public:
    CDecryptJob();
    CDecryptJob(const CDecryptJob&) = delete;
    CDecryptJob& operator=(const CDecryptJob&) = delete;

    void AddWorkItem(const DecryptWorkItem& item) { items_.push_back(item); }
    std::vector<DecryptWorkItem>& items() { return items_; }

    // 1 when the worker finished, 2 when cancelled; returns only after the
    // worker has stopped.
    int Run();
    void Cancel();
    bool Finished() const { return finished_; }
    bool Aborted() const { return aborted_; }

    JobProgress& progress() { return progress_; }
    std::atomic<platform::WindowRef> progressWindow{nullptr};
    std::function<void(const std::u16string& status)> onStatus;

private:
    void Work();
    bool DecryptItem(DecryptWorkItem& item);
    void PutContainerBack(const platform::Path& workFile, const platform::Path& original);
    void SetStatus(const std::u16string& status);
    platform::WindowRef Owner() const { return progressWindow.load(); }

    std::vector<DecryptWorkItem> items_;
    JobProgress progress_;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> finished_{false};
    platform::Event abortEvent_;
};
