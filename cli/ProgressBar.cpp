#include "cli/ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cli/Terminal.h"
#include "engine/ContainerIo.h"
#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "platform/Text.h"

namespace {

constexpr int kBarCells = 20;
constexpr uint32_t kRedrawMs = 100;

// Each file's size as its folder entry records it: the bar's total needs no
// file opened.
uint64_t FileBytes(const platform::Path& path) {
    uint64_t size = 0;
    return platform::EntrySize(path, &size) ? size : 0;
}

// The job's end wakes the wait at once: a command over one small file ends
// when its job does, not on the next redraw. The slices only redraw the bar
// and notice Ctrl-C.
template <typename Job>
void Follow(Job& job, ProgressBar& bar, const char* verb, bool showSource) {
    // Without a terminal nothing is drawn, and no entry is looked at for it.
    std::vector<uint64_t> sizes;
    if (bar.enabled())
        for (const auto& item : job.items()) sizes.push_back(FileBytes(item.source));
    OverallProgress overall(sizes);
    const auto start = std::chrono::steady_clock::now();
    while (!job.WaitFinished(kRedrawMs)) {
        if (Interrupted() && !job.Aborted()) job.Cancel();
        const ProgressSnapshot p = job.progress().Snapshot();
        const double fraction = overall.Advance(p.currentIndex, p.fraction);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A scrambled destination says nothing to the user: encryption shows the plain file.
        const std::u16string& file = showSource ? p.itemSource : p.itemDestination;
        bar.Show(verb, p.currentIndex + 1, std::max<uint32_t>(p.itemCount, 1), fraction,
                 platform::ToUtf8(FileNameOf(file)), RateText(overall.bytesDone(), overall.totalBytes(), seconds));
    }
    bar.Clear();
}

}  // namespace

OverallProgress::OverallProgress(const std::vector<uint64_t>& sizes) : sizes_(sizes) {
    // A file counts one byte more than it holds, so that empty files move the bar too.
    for (uint64_t& size : sizes_) ++size;
    for (uint64_t size : sizes_) {
        before_.push_back(total_);
        total_ += size;
    }
}

double OverallProgress::Advance(uint32_t index, double fraction) {
    if (sizes_.empty()) return shown_;
    if (index >= sizes_.size()) index = static_cast<uint32_t>(sizes_.size() - 1);
    if (index != index_) {
        index_ = index;
        itemFraction_ = 0;
    }
    itemFraction_ = std::max(itemFraction_, std::min(std::max(fraction, 0.0), 1.0));
    const double done = static_cast<double>(before_[index_]) + itemFraction_ * static_cast<double>(sizes_[index_]);
    shown_ = std::max(shown_, done / static_cast<double>(total_));
    return shown_;
}

std::string RateText(uint64_t bytesDone, uint64_t totalBytes, double seconds) {
    if (seconds < 0.5 || bytesDone == 0) return std::string();
    const double rate = static_cast<double>(bytesDone) / seconds;
    const uint64_t left =
        static_cast<uint64_t>(static_cast<double>(totalBytes - std::min(bytesDone, totalBytes)) / rate);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB/s, %u:%02u left", rate / 1e6, static_cast<unsigned>(left / 60),
                  static_cast<unsigned>(left % 60));
    return text;
}

std::string ProgressLine(const std::string& verb, unsigned index, unsigned count, double fraction,
                         const std::string& name, int columns, const std::string& detail) {
    const double clamped = std::min(std::max(fraction, 0.0), 1.0);
    const int filled = static_cast<int>(clamped * kBarCells);
    char head[96];
    std::snprintf(head, sizeof head, "%s %u/%u [%s%s] %3d%% ", verb.c_str(), index, count,
                  std::string(static_cast<size_t>(filled), '#').c_str(),
                  std::string(static_cast<size_t>(kBarCells - filled), '-').c_str(), static_cast<int>(clamped * 100));
    std::string line = head;
    if (!detail.empty()) line += detail + " ";
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 0;
    if (line.size() >= room) return line.substr(0, room);
    // The end of a long path says most about it.
    const size_t left = room - line.size();
    if (name.size() <= left) return line + name;
    if (left <= 3) return line + std::string(left, '.');
    size_t start = name.size() - (left - 3);
    while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
        ++start;  // whole UTF-8 characters
    return line + "..." + name.substr(start);
}

void ProgressBar::Show(const std::string& verb, unsigned index, unsigned count, double fraction,
                       const std::string& name, const std::string& detail) {
    if (!enabled_) return;
    const int columns = TerminalColumns();
    std::fprintf(stderr, "\r%-*s", columns - 1,
                 ProgressLine(verb, index, count, fraction, name, columns, detail).c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%*s\r", TerminalColumns() - 1, "");
    std::fflush(stderr);
    shown_ = false;
}

int ConsoleJobView::ShowEncryptProgress(CEncryptJob& job) {
    Follow(job, bar_, "Encrypting", true);
    return job.Aborted() ? 2 : 0;
}

int ConsoleJobView::ShowDecryptProgress(CDecryptJob& job) {
    Follow(job, bar_, "Decrypting", false);
    return job.Aborted() ? 2 : 1;
}
