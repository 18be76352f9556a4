// The command line's side of the planning: what was left undone is said on
// standard error and counted, and paths are measured as the window would see
// them on the drive.
#pragma once
#include <string>

#include "plan/PlanObserver.h"

class CommandObserver : public PlanObserver {
public:
    explicit CommandObserver(const platform::Path& driveRoot) : driveRoot_(driveRoot) {}
    void Failed(const std::u16string& what) override;
    size_t WindowsLength(const platform::Path& path) override;
    int failures() const { return failures_; }

private:
    platform::Path driveRoot_;
    int failures_ = 0;
};
