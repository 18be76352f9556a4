// The progress of a long job on one terminal line, redrawn in place. Drawn
// only when standard error is a terminal; otherwise the jobs run quietly.
#pragma once
#include <string>

#include "engine/JobView.h"

// "Encrypting  2/5  [#####-----]  50%  name" cut to `columns` - 1.
std::string ProgressLine(const std::string& verb, unsigned index, unsigned count, double fraction,
                         const std::string& name, int columns);

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(const std::string& verb, unsigned index, unsigned count, double fraction, const std::string& name);
    void Clear();

private:
    bool enabled_;
    bool shown_ = false;
};

// Runs the jobs of the command line: waits for the worker, draws the bar,
// and cancels the job on Ctrl-C.
class ConsoleJobView : public JobView {
public:
    explicit ConsoleJobView(bool showProgress) : bar_(showProgress) {}
    int ShowEncryptProgress(CEncryptJob& job) override;
    int ShowDecryptProgress(CDecryptJob& job) override;

private:
    ProgressBar bar_;
};
