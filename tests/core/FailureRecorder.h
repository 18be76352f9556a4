// A planning observer that keeps, as printable lines, what the plan reports
// as left undone.
#pragma once
#include <string>
#include <vector>

#include "plan/PlanObserver.h"
#include "tests/support/ScriptedPrompt.h"

struct FailureRecorder : PlanObserver {
    void Failed(const std::u16string& what) override { failed.push_back(Printable(what)); }
    std::vector<std::string> failed;
};
