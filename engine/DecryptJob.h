// Turns containers back into plain files, one worker thread per run, shown by
// the current JobView. A plain file appears only complete; a container is
// removed only once its plain file is complete, and a container moved off a
// full drive is put back if its decryption does not finish.
#pragma once
#include <string>
#include <vector>

#include "engine/JobBase.h"
#include "engine/WorkItems.h"

class CDecryptJob : public CJobBase {
public:
    CDecryptJob();

    void AddWorkItem(const DecryptWorkItem& item) { items_.push_back(item); }
    std::vector<DecryptWorkItem>& items() { return items_; }

    // 1 when the worker finished, 2 when cancelled; returns only after the
    // worker has stopped.
    int Run();

private:
    void Work();
    bool DecryptItem(DecryptWorkItem& item);
    void PutContainerBack(const platform::Path& workFile, const platform::Path& original);

    std::vector<DecryptWorkItem> items_;
};
