// The progress of a long job on one terminal line, redrawn in place. Drawn
// only when standard error is a terminal; otherwise the jobs run quietly.
#pragma once
#include <string>

#include "engine/JobView.h"

#include <cstdint>
#include <vector>

// "Encrypting 2/5 [#####-----]  50% DETAIL name" cut to `columns` - 1.
std::string ProgressLine(const std::string& verb, unsigned index, unsigned count, double fraction,
                         const std::string& name, int columns, const std::string& detail = std::string());

// The whole command's share done, which only moves forward: the jobs report
// each file's phases from zero again (enciphering, then writing), which drew
// a bar that went from 93 % back to 0 %.
class OverallProgress {
public:
    // The bytes of each file of the job, in order.
    explicit OverallProgress(const std::vector<uint64_t>& sizes);
    // The share done once file `index` is at `fraction` of its current phase;
    // never less than the share returned before.
    double Advance(uint32_t index, double fraction);
    uint64_t bytesDone() const { return static_cast<uint64_t>(shown_ * static_cast<double>(total_)); }
    uint64_t totalBytes() const { return total_; }

private:
    std::vector<uint64_t> sizes_;
    std::vector<uint64_t> before_;  // the bytes of the files before each one
    uint64_t total_ = 0;
    uint32_t index_ = 0;
    double itemFraction_ = 0;
    double shown_ = 0;
};

// "12.5 MB/s, 0:04 left" once a rate can be told, else empty.
std::string RateText(uint64_t bytesDone, uint64_t totalBytes, double seconds);

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(const std::string& verb, unsigned index, unsigned count, double fraction, const std::string& name,
              const std::string& detail = std::string());
    void Clear();
    bool enabled() const { return enabled_; }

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
