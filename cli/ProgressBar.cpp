#include "cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "cli/Terminal.h"
#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "platform/Text.h"

namespace {

constexpr int kBarCells = 20;
constexpr uint32_t kRedrawMs = 100;

// The job's end wakes the wait at once: a command over one small file ends
// when its job does, not on the next redraw. The slices only redraw the bar
// and notice Ctrl-C.
template <typename Job>
void Follow(Job& job, ProgressBar& bar, const char* verb, bool showSource) {
    while (!job.WaitFinished(kRedrawMs)) {
        if (Interrupted() && !job.Aborted()) job.Cancel();
        const ProgressSnapshot p = job.progress().Snapshot();
        // A scrambled destination says nothing to the user: encryption shows the plain file.
        const std::u16string& file = showSource ? p.itemSource : p.itemDestination;
        bar.Show(verb, p.currentIndex + 1, std::max<uint32_t>(p.itemCount, 1), p.fraction, platform::ToUtf8(file));
    }
    bar.Clear();
}

}  // namespace

std::string ProgressLine(const std::string& verb, unsigned index, unsigned count, double fraction,
                         const std::string& name, int columns) {
    const double clamped = std::min(std::max(fraction, 0.0), 1.0);
    const int filled = static_cast<int>(clamped * kBarCells);
    char head[96];
    std::snprintf(head, sizeof head, "%s %u/%u [%s%s] %3d%% ", verb.c_str(), index, count,
                  std::string(static_cast<size_t>(filled), '#').c_str(),
                  std::string(static_cast<size_t>(kBarCells - filled), '-').c_str(), static_cast<int>(clamped * 100));
    std::string line = head;
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 0;
    if (line.size() >= room) return line.substr(0, room);
    // The end of a long path says most about it.
    const size_t left = room - line.size();
    if (name.size() <= left) return line + name;
    if (left <= 3) return line + std::string(left, '.');
    size_t start = name.size() - (left - 3);
    while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) ++start;  // whole UTF-8 characters
    return line + "..." + name.substr(start);
}

void ProgressBar::Show(const std::string& verb, unsigned index, unsigned count, double fraction,
                       const std::string& name) {
    if (!enabled_) return;
    const int columns = TerminalColumns();
    std::fprintf(stderr, "\r%-*s", columns - 1, ProgressLine(verb, index, count, fraction, name, columns).c_str());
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
