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

    // From the thread showing the job: the worker stops at its next check,
    // and true. While the worker holds Cancel back (a step that cannot be
    // undone, such as putting a container in place of its plain file) the
    // request waits and false is returned: the step completes, and the job
    // starts no further item. A Cancel never turns a completed step into a
    // failure, nor a job whose every item completed into a cancelled one.
    bool Cancel() {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        if (cancelHeld_) {
            cancelPending_ = true;
            return false;
        }
        aborted_ = true;
        abortEvent_.Set();
        return true;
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
        std::lock_guard<std::mutex> lock(cancelMutex_);
        cancelHeld_ = false;
        cancelPending_ = false;
        aborted_ = false;
        finished_ = false;
    }
    // The worker, before a step Cancel must not interrupt; false when a
    // Cancel came first, and the step must not start.
    bool HoldCancel() {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        if (aborted_) return false;
        cancelHeld_ = true;
        progress_.Update([](ProgressSnapshot& p) { p.cancelHeld = true; });
        return true;
    }
    // The step is over: Cancel is offered again.
    void ReleaseCancel() {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        cancelHeld_ = false;
        progress_.Update([](ProgressSnapshot& p) { p.cancelHeld = false; });
    }
    // Between items: a Cancel asked for while it was held stops the job now,
    // when there is anything left to stop.
    void ApplyHeldCancel(bool itemsLeft) {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        if (!cancelPending_) return;
        cancelPending_ = false;
        if (!itemsLeft) return;
        aborted_ = true;
        abortEvent_.Set();
    }
    // Releases Cancel however the step ends.
    class CancelHold {
    public:
        explicit CancelHold(CJobBase& job) : job_(job) {}
        ~CancelHold() { job_.ReleaseCancel(); }
        CancelHold(const CancelHold&) = delete;
        CancelHold& operator=(const CancelHold&) = delete;

    private:
        CJobBase& job_;
    };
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
    std::mutex cancelMutex_;
    bool cancelHeld_ = false;
    bool cancelPending_ = false;
    std::mutex finishMutex_;
    std::condition_variable finishedChanged_;
};
