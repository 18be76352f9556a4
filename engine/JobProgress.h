// What a running job shows: written by its worker, read by the progress
// dialog on every timer tick.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// A consistent copy of the progress, taken under the lock.
struct ProgressSnapshot {
    std::u16string status;           // the current operation word, such as "Encrypting"
    std::u16string currentFile;      // what the source line shows
    std::u16string ramIndicator;     // "Checking", "Yes" or "No" (encryption only)
    std::u16string itemSource;       // the current work item's source path
    std::u16string itemDestination;  // the current work item's destination path
    uint32_t currentSize = 0;        // bytes of the current file
    double fraction = 0;             // 0..1 of the current phase
    double bytesDone = 0;            // of the current phase
    uint32_t currentIndex = 0;
    uint32_t itemCount = 0;
    uint64_t startTime = 0;  // file time: the dialog's opening (encryption) or the file's start (decryption)
    bool finished = false;
};

class JobProgress {
public:
    ProgressSnapshot Snapshot() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }
    // Runs `change` on the state under the lock.
    template <typename F>
    void Update(F change) {
        std::lock_guard<std::mutex> lock(mutex_);
        change(state_);
    }

private:
    mutable std::mutex mutex_;
    ProgressSnapshot state_;
};
