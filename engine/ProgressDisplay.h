// What the progress dialog of a job shows on each timer tick, worked out from
// a snapshot of the job so that the dialog only copies texts into controls.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/JobProgress.h"

// Controls of the progress dialog.
enum : int {
    kProgressRamIndicator = 1019,
    kProgressSource = 1020,
    kProgressOperation = 1021,
    kProgressTimeLeft = 1022,
    kProgressCount = 1024,
    kProgressDestination = 1025,
    kProgressTotal = 1027,
};

// Kept by the dialog from tick to tick; one per dialog.
struct ProgressDisplayState {
    // Grows by 1000 per tick while the phase is unfinished; the first tick
    // (counter at most 1000) shows no rate. The dialog resets it to 0 when it opens.
    uint32_t warmUp = 0;
    std::u16string lastShown;  // the source line, or the current text, as last shown (shortened)
    bool sizePending = false;  // the size still has to be appended to the source line
    // The most of the current item shown as done, so that the whole command's
    // figure never goes back (the encryption's writing phase starts at 0 again).
    uint32_t itemShown = 0;
    double itemDone = 0;
};

// Each control that is set on this tick holds its new text; the others stay as they are.
struct ProgressDisplayUpdate {
    bool endDialog = false;  // the encryption worker has finished: end with 0
    std::optional<std::u16string> source;
    std::optional<std::u16string> destination;
    std::optional<std::u16string> operation;
    std::optional<std::u16string> timeLeft;
    std::optional<std::u16string> count;
    std::optional<std::u16string> ramIndicator;
    std::optional<std::u16string> total;  // the whole command's bytes: "12.3 MB of 40.0 MB"
    bool cancelOffered = true;            // false while a step that cannot be undone runs
};

// `now` is a file time (100 ns units), like the snapshot's start time.
ProgressDisplayUpdate UpdateEncryptDisplay(const ProgressSnapshot& job, ProgressDisplayState& state, uint64_t now);
ProgressDisplayUpdate UpdateDecryptDisplay(const ProgressSnapshot& job, ProgressDisplayState& state, uint64_t now);

// "12.3 MB of 40.0 MB": both figures in the unit the total calls for.
std::u16string BytesOfTotal(uint64_t done, uint64_t total);

// Keeps the last `shownUnits` units of a text that has more, its first three
// replaced by "...".
std::u16string ShortenedFromEnd(const std::u16string& text, size_t shownUnits);
