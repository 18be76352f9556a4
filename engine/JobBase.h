// What the encryption and decryption jobs share: the progress their dialog
// shows, Cancel, and the flags the worker and the dialog exchange.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "engine/JobProgress.h"
#include "platform/Event.h"
#include "platform/FileSystem.h"
#include "platform/Prompt.h"

class CJobBase {
public:
    CJobBase(const CJobBase&) = delete;
    CJobBase& operator=(const CJobBase&) = delete;

    // From the thread showing the job: the worker stops at its next check.
    void Cancel() {
        aborted_ = true;
        abortEvent_.Set();
    }
    bool Finished() const { return finished_; }
    // Returns as soon as the worker has finished, or false after the time:
    // whoever waits for a job is woken by its end, not by a tick.
    bool WaitFinished(uint32_t milliseconds) {
        std::unique_lock<std::mutex> lock(finishMutex_);
        return finishedChanged_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                         [this] { return finished_.load(); });
    }
    bool Aborted() const { return aborted_; }

    JobProgress& progress() { return progress_; }
    // The progress dialog, owner of the job's messages; set by the view.
    std::atomic<platform::WindowRef> progressWindow{nullptr};
    // Called by the worker whenever the operation word changes (tests cancel here).
    std::function<void(const std::u16string& status)> onStatus;

protected:
    CJobBase() = default;
    ~CJobBase() = default;

    // Before a run: "AbortEvent" not signalled, nothing aborted or finished.
    void ResetForRun() {
        abortEvent_.Create(u"AbortEvent");
        abortEvent_.Reset();
        aborted_ = false;
        finished_ = false;
    }
    void MarkFinished() {
        // Whoever waits for the job may pull the drive as soon as it ends.
        platform::SyncFolderEntries();
        progress_.Update([](ProgressSnapshot& p) { p.finished = true; });
        {
            std::lock_guard<std::mutex> lock(finishMutex_);
            finished_ = true;
        }
        finishedChanged_.notify_all();
    }
    void SetStatus(const std::u16string& status) {
        progress_.Update([&](ProgressSnapshot& p) { p.status = status; });
        if (onStatus) onStatus(status);
    }
    platform::WindowRef Owner() const { return progressWindow.load(); }

    JobProgress progress_;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> finished_{false};

private:
    platform::Event abortEvent_;
    std::mutex finishMutex_;
    std::condition_variable finishedChanged_;
};
