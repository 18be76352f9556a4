// Turns plain files into containers, one worker thread per run, shown by the
// current JobView. A file's data always exists whole somewhere: the plain
// file is replaced or removed only after its container is complete on disk.
#pragma once
#include <string>
#include <vector>

#include "engine/JobBase.h"
#include "engine/WorkItems.h"
#include "platform/Event.h"

class CEncryptJob : public CJobBase {
public:
    CEncryptJob();
    ~CEncryptJob();

    void AddWorkItem(const EncryptWorkItem& item) { items_.push_back(item); }
    std::vector<EncryptWorkItem>& items() { return items_; }

    // 0 when the worker finished, 2 when cancelled. Returns only after the
    // worker has stopped; jobs of the whole process run one at a time.
    int Run();

private:
    void Work();
    // `freeBytes`: the destination drive's free space, read just before.
    bool EncryptItem(EncryptWorkItem& item, const uint64_t* freeBytes);
    bool EncryptThroughWorkFile(EncryptWorkItem& item, platform::File& source, uint32_t size);
    bool RestorePlainFile(const EncryptWorkItem& item, const platform::Path& workFile);

    std::vector<EncryptWorkItem> items_;
    platform::Event runningEvent_;
};

// True while any encryption job exists: the change watcher and the main
// window's timers hold back meanwhile.
bool EncryptionRunning();

// The largest plain file a container can describe.
constexpr uint64_t kMaxPlainSize = 0xFFFFFFFFull;
