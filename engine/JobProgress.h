// What a running job shows: written by its worker, read by the progress
// dialog on every timer tick.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/WorkItems.h"
#include "platform/FileSystem.h"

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
    // The whole command: the bytes of every item, of the items before the
    // current one, and of the current one (the plain file, or the container).
    uint64_t totalBytes = 0;
    uint64_t bytesBefore = 0;
    uint64_t itemBytes = 0;
    bool cancelHeld = false;  // a step that cannot be undone runs: Cancel is not offered
    bool finished = false;
};

// The bytes of a command's items, for the progress over the whole command;
// an item that is not there, or is skipped, counts 0. The sums are taken
// once: a command over thousands of files must not add them up per file.
struct CommandBytes {
    std::vector<uint64_t> sizes;
    std::vector<uint64_t> before;  // the bytes of the items before each one
    uint64_t total = 0;
};

template <typename Items, typename Counts>
CommandBytes ItemSizes(const Items& items, Counts counts) {
    CommandBytes bytes;
    for (const auto& item : items) {
        uint64_t size = 0;
        if (!counts(item))
            size = 0;
        else if (SizeSeen(item) != kSizeNotSeen)
            size = SizeSeen(item);
        else if (!platform::EntrySize(item.source, &size))
            size = 0;
        bytes.sizes.push_back(size);
        bytes.before.push_back(bytes.total);
        bytes.total += size;
    }
    return bytes;
}

class JobProgress {
public:
    ProgressSnapshot Snapshot() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }
    // The worker, before an item: where it stands in the whole command.
    void StartItem(const CommandBytes& bytes, size_t index) {
        const bool known = index < bytes.sizes.size();
        Update([&](ProgressSnapshot& p) {
            p.totalBytes = bytes.total;
            p.bytesBefore = known ? bytes.before[index] : bytes.total;
            p.itemBytes = known ? bytes.sizes[index] : 0;
        });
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
