/*
 * Turns a ProgressSnapshot into the dialog's text for one timer tick. ProgressDisplayState carries
 * across ticks the last file shown, the warm-up count and the highest progress seen for the
 * current item, so every tick of a job must pass the same state. The source and destination lines
 * are filled in only when the shown file changes, and the first tick of an unfinished phase shows
 * only the operation.
 */
#include "engine/ProgressDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "platform/Capacities.h"
#include "platform/Text.h"

namespace {

constexpr size_t kCurrentTextUnits = capacity::kLongPathUnits;
constexpr size_t kShownPathUnits = capacity::kPathUnits;
constexpr size_t kEncryptSourceShown = 65;
constexpr size_t kEncryptDestinationShown = 50;
constexpr size_t kDecryptCurrentShown = 55;
constexpr uint32_t kWarmUpStep = 1000;
// File times count 100-nanosecond units.
constexpr double kFileTimeUnitsPerSecond = 10000000.0;
constexpr double kBytesPerMegabyte = 1048576.0;
// Above 98% no rate and no time left are shown.
constexpr double kNoRateAbove = 0.98;

std::u16string Widen(const char* text) {
    std::u16string out;
    // Each byte becomes one unit, which is right for the ASCII that these formats produce.
    for (const char* p = text; *p != '\0'; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return out;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::u16string
Printf(const char* format, ...) {
    // vsnprintf cuts longer output to 127 characters, and an encoding error gives empty text.
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::u16string() : Widen(buffer);
}

// A clock set back since the start gives no elapsed time rather than a huge one.
double ElapsedSeconds(uint64_t start, uint64_t now) {
    return now > start ? static_cast<double>(now - start) / kFileTimeUnitsPerSecond : 0.0;
}

// MB/s, or 0 when no time has passed or the figures give no number.
double RateMegabytesPerSecond(double bytesDone, double elapsed) {
    // The negated test also turns away NaN.
    if (!(elapsed > 0)) return 0.0;
    const double rate = bytesDone / kBytesPerMegabyte / elapsed;
    return std::isfinite(rate) ? rate : 0.0;
}

struct HoursMinutesSeconds {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// False for what cannot be shown as a time: converting it to int would be undefined.
bool SplitSeconds(double total, HoursMinutesSeconds* out) {
    if (!std::isfinite(total) || total < 0) return false;
    // For example, 3725.9 seconds gives 1 hour, 2 minutes and 5 seconds.
    const double hours = std::floor(total / 3600);
    // Only the hours can leave int's range; minutes and seconds stay below 60.
    if (hours > static_cast<double>(std::numeric_limits<int>::max())) return false;
    const double minutes = std::floor((total - hours * 3600) / 60);
    const double seconds = std::floor(total - hours * 3600 - minutes * 60);
    out->hours = static_cast<int>(hours);
    out->minutes = static_cast<int>(minutes);
    out->seconds = static_cast<int>(seconds);
    return true;
}

std::u16string CountLine(const ProgressSnapshot& job) {
    if (job.itemCount <= 1) return std::u16string();
    // The index is shown counting from one: index 0 of 3 reads "1 of 3".
    return Printf("%d of %d", static_cast<int>(job.currentIndex + 1), static_cast<int>(job.itemCount));
}

// Empty for a single item, whose own line says it all.
std::u16string TotalLine(const ProgressSnapshot& job, ProgressDisplayState& state) {
    if (job.itemCount <= 1) return std::u16string();
    // A new item resets its running maximum.
    if (job.currentIndex != state.itemShown) {
        state.itemShown = job.currentIndex;
        state.itemDone = 0;
    }
    const double fraction = std::isfinite(job.fraction) ? std::min(std::max(job.fraction, 0.0), 1.0) : 0.0;
    // The maximum keeps the total from going back when a new phase restarts the fraction. For
    // example, with itemBytes 1000, a fraction of 0.6 counts 600, and a later 0.1 still counts
    // 600.
    state.itemDone = std::max(state.itemDone, fraction * static_cast<double>(job.itemBytes));
    const uint64_t done = job.bytesBefore + static_cast<uint64_t>(state.itemDone);
    return BytesOfTotal(std::min(done, job.totalBytes), job.totalBytes);
}

// Counts a tick of an unfinished phase; true while the first tick is not over.
bool WarmingUp(const ProgressSnapshot& job, ProgressDisplayState& state) {
    // Each tick of an unfinished phase adds 1000 and stops short of overflow; only the first such
    // tick, at exactly 1000, counts as warming up.
    if (job.fraction < 1.0 && state.warmUp <= std::numeric_limits<uint32_t>::max() - kWarmUpStep)
        state.warmUp += kWarmUpStep;
    return state.warmUp <= kWarmUpStep;
}

}  // namespace

std::u16string BytesOfTotal(uint64_t done, uint64_t total) {
    struct Unit {
        double size;
        const char* format;
    };
    // Binary units, as the rate line counts its megabytes.
    static const Unit kUnits[] = {
        {1024.0 * 1024.0 * 1024.0, "%.1f GB of %.1f GB"},
        {1024.0 * 1024.0, "%.1f MB of %.1f MB"},
        {1024.0, "%.1f KB of %.1f KB"},
    };
    // The largest unit not above the total is chosen for both figures; for example, 1.5 MiB of 3
    // GiB reads "0.0 GB of 3.0 GB".
    for (const Unit& unit : kUnits)
        if (static_cast<double>(total) >= unit.size)
            return Printf(unit.format, static_cast<double>(done) / unit.size, static_cast<double>(total) / unit.size);
    // Below 1 KiB both figures fit an unsigned.
    return Printf("%u bytes of %u bytes", static_cast<unsigned>(done), static_cast<unsigned>(total));
}

std::u16string ShortenedFromEnd(const std::u16string& text, size_t shownUnits) {
    if (shownUnits < 3 || text.size() <= shownUnits) return text;
    // The result is exactly shownUnits long; for example, ten units shown in six give "..." and
    // the last three.
    return u"..." + text.substr(text.size() - shownUnits + 3);
}

ProgressDisplayUpdate UpdateEncryptDisplay(const ProgressSnapshot& job, ProgressDisplayState& state, uint64_t now) {
    ProgressDisplayUpdate update;
    // A finished job only ends the dialog.
    if (job.finished) {
        update.endDialog = true;
        return update;
    }

    const std::u16string source =
        ShortenedFromEnd(platform::Truncated(job.currentFile, kCurrentTextUnits), kEncryptSourceShown);
    const std::u16string destination =
        ShortenedFromEnd(platform::Truncated(job.itemDestination, kShownPathUnits), kEncryptDestinationShown);
    if (source != state.lastShown) {
        update.source = source;
        // The shortened text is what the next tick compares against.
        state.lastShown = platform::Truncated(source, kShownPathUnits);
        update.destination = destination;
        // The size suffix is added once a rate first exists.
        state.sizePending = true;
    }

    update.cancelOffered = !job.cancelHeld;
    update.total = TotalLine(job, state);
    if (WarmingUp(job, state)) {
        update.operation = job.status;
        update.timeLeft = u"";
        update.count = u"";
        return update;
    }

    const double elapsed = ElapsedSeconds(job.startTime, now);
    const double rate = RateMegabytesPerSecond(job.bytesDone, elapsed);
    if (rate > 0) {
        if (state.sizePending) {
            // The suffix is not remembered, so later ticks of the same file leave the line alone.
            update.source = platform::Truncated(
                state.lastShown + Printf(" (%d KB)", static_cast<int>(job.currentSize / 1024)), kShownPathUnits);
            state.sizePending = false;
        }
        if (job.fraction > kNoRateAbove)
            update.operation = job.status + Printf(", %0.02f%%", job.fraction * 100);
        else
            update.operation = job.status + Printf(", %0.02f%% at %0.02f MB/s", job.fraction * 100, rate);
    } else {
        // With no rate yet, whether from no bytes or no elapsed time, the work is reported as in
        // memory.
        update.operation = u"Processing in memory";
    }

    update.timeLeft = u"";
    // For example, 25 MB done of 100 MB after 10 seconds gives 2.5 MB/s and 30 seconds left, shown
    // as "00:00:30".
    if (job.fraction > 0 && job.fraction < kNoRateAbove) {
        // Without a rate yet the division gives no finite number.
        const double bytesPerSecond = elapsed > 0 ? job.bytesDone / elapsed : 0.0;
        HoursMinutesSeconds left;
        if (bytesPerSecond > 0 && SplitSeconds((job.currentSize - job.bytesDone) / bytesPerSecond, &left))
            update.timeLeft = Printf("%02d:%02d:%02d", left.hours, left.minutes, left.seconds);
        else
            update.timeLeft = u"Estimating time until complete.";
    }

    update.ramIndicator = job.ramIndicator;
    update.count = CountLine(job);
    return update;
}

ProgressDisplayUpdate UpdateDecryptDisplay(const ProgressSnapshot& job, ProgressDisplayState& state, uint64_t now) {
    ProgressDisplayUpdate update;
    // The count and the total are set on every tick, even while warming up.
    update.count = CountLine(job);
    update.total = TotalLine(job, state);
    update.cancelOffered = !job.cancelHeld;

    // The shortened text only tells that the file changed; the lines show the item's whole paths.
    const std::u16string current =
        ShortenedFromEnd(platform::Truncated(job.currentFile, kCurrentTextUnits), kDecryptCurrentShown);
    if (current != state.lastShown) {
        state.lastShown = platform::Truncated(current, kShownPathUnits);
        // The lines get the item's whole paths, not the shortened text.
        update.destination = job.itemDestination;
        update.source = job.itemSource;
    }

    if (WarmingUp(job, state)) {
        update.operation = u"Collecting information...";
        update.timeLeft = u"";
        return update;
    }

    // The rate runs from startTime, which for decryption is the file's own start.
    const double rate = RateMegabytesPerSecond(job.bytesDone, ElapsedSeconds(job.startTime, now));
    update.operation = Printf("Decrypting, %0.02f%% at %0.02f MB/s", job.fraction * 100, rate);

    update.timeLeft = u"";
    HoursMinutesSeconds left;
    // The rate is turned back into bytes per second, and the hours are shown without padding.
    if (rate > 0 && SplitSeconds((job.currentSize - job.bytesDone) / (rate * kBytesPerMegabyte), &left))
        update.timeLeft = Printf("%0d:%02d:%02d", left.hours, left.minutes, left.seconds);
    return update;
}
