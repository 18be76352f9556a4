// Turns plain files into containers, one worker thread per run, shown by the
// current JobView. A file's data always exists whole somewhere: the plain
// file is replaced or removed only after its container is complete on disk.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/JobProgress.h"
#include "engine/WorkItems.h"
#include "platform/Event.h"
#include "platform/Prompt.h"

class CEncryptJob {
public:
    CEncryptJob();
    ~CEncryptJob();
    CEncryptJob(const CEncryptJob&) = delete;
    CEncryptJob& operator=(const CEncryptJob&) = delete;

    void AddWorkItem(const EncryptWorkItem& item) { items_.push_back(item); }
    std::vector<EncryptWorkItem>& items() { return items_; }

    // 0 when the worker finished, 2 when cancelled. Returns only after the
    // worker has stopped; jobs of the whole process run one at a time.
    int Run();
    // From the thread showing the job: the worker stops at its next check.
    void Cancel();
    bool Finished() const { return finished_; }
    bool Aborted() const { return aborted_; }

    JobProgress& progress() { return progress_; }
    // The progress dialog, owner of the job's messages; set by the view.
    std::atomic<platform::WindowRef> progressWindow{nullptr};
    // Called by the worker whenever the operation word changes (tests cancel here).
    std::function<void(const std::u16string& status)> onStatus;

private:
    void Work();
    bool EncryptItem(EncryptWorkItem& item);
    bool EncryptThroughWorkFile(EncryptWorkItem& item, platform::File& source, uint32_t size);
    bool RestorePlainFile(const EncryptWorkItem& item, const platform::Path& workFile);
    void SetStatus(const std::u16string& status);
    platform::WindowRef Owner() const { return progressWindow.load(); }

    std::vector<EncryptWorkItem> items_;
    JobProgress progress_;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> finished_{false};
    platform::Event abortEvent_;
    platform::Event runningEvent_;
};

// True while any encryption job exists: the change watcher and the main
// window's timers hold back meanwhile.
bool EncryptionRunning();

// The largest plain file a container can describe.
constexpr uint64_t kMaxPlainSize = 0xFFFFFFFFull;
