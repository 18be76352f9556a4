/*
 * Decrypts each queued container into its plain file on a worker thread while the current JobView
 * shows progress on the calling thread. Run starts Work; Work calls DecryptItem for each item.
 * DecryptItem writes the plain file to a staging path beside the destination and moves it into
 * place only when complete. When the destination drive lacks room, and the container may be
 * removed and sits on that drive, the container is first moved to a journalled work file.
 * PutContainerBack returns it when decryption fails.
 */
#include "engine/DecryptJob.h"

#include <cstdio>
#include <thread>

#include "engine/ContainerIo.h"
#include "engine/JobJournal.h"
#include "engine/JobView.h"
#include "platform/Capacities.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "vault/CrtRand.h"

namespace {

// Added to the container's length when checking room for a container that is kept.
constexpr uint64_t kRoomMargin = 8192;
// Added to the length only in the figure the "not enough bytes" message reports.
constexpr uint64_t kReportedMargin = 8096;

// Formats an unsigned 64-bit value as decimal text; 24 chars hold the 20 digits of its largest
// value plus the terminator.
std::u16string Decimal(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return platform::FromUtf8(text);
}

}  // namespace

CDecryptJob::CDecryptJob() {
    // Dividing the file-time clock by 10,000,000 seeds the generator with whole seconds.
    g_crtRand.Seed(static_cast<uint32_t>(platform::CurrentClock().NowFileTime() / 10000000ull));
    const uint64_t now = platform::CurrentClock().NowFileTime();
    progress_.Update([&](ProgressSnapshot& p) { p.startTime = now; });
}

int CDecryptJob::Run() {
    // An empty list returns 1, which the header gives as the "worker finished" result, and no
    // thread is started.
    ResetForRun();
    if (items_.empty()) return 1;
    const uint32_t count = static_cast<uint32_t>(items_.size());
    progress_.Update([&](ProgressSnapshot& p) {
        p.itemCount = count;
        p.currentFile.clear();
        p.status.clear();
    });
    // The worker starts before the dialog so the dialog has progress to show. WaitForWorker and
    // join must both finish before returning: a std::thread destroyed while joinable ends the
    // process.
    std::thread worker(&CDecryptJob::Work, this);
    JobView& view = CurrentJobView();
    const int result = view.ShowDecryptProgress(*this);
    view.WaitForWorker(*this);
    worker.join();
    return result;
}

void CDecryptJob::Work() {
    // Every item counts toward the run's byte total, since decrypt items have no enabled flag.
    const CommandBytes sizes = ItemSizes(items_, [](const DecryptWorkItem&) { return true; });
    // Cancel is checked only between items; inside an item, DecryptItem's progress callback stops
    // the write.
    for (size_t i = 0; i < items_.size() && !aborted_; ++i) {
        DecryptWorkItem& item = items_[i];
        progress_.StartItem(sizes, i);
        progress_.Update([&](ProgressSnapshot& p) {
            p.currentIndex = static_cast<uint32_t>(i);
            p.currentFile = item.destination;
            p.itemSource = item.source;
            p.itemDestination = item.destination;
        });
        // The container is removed only after a successful decryption, and never when source and
        // destination are one path, or it would delete the file just written. Its attributes are
        // cleared first so a read-only container can go. If the container was moved off the drive,
        // item.source now names the work file.
        if (DecryptItem(item) && item.removeSource && !SamePath(item.source, item.destination)) {
            platform::SetAttributes(item.source, platform::kAttrNormal);
            platform::RemoveFile(item.source);
            // A container decrypted through the work file: its note goes with it.
            if (SamePath(FolderOf(item.source), WorkFolder()) && IsWorkFileName(FileNameOf(item.source)))
                RemoveJobJournal(item.source);
        }
        progress_.Update([](ProgressSnapshot& p) {
            p.currentFile.clear();
            p.fraction = 0;
        });
    }
    MarkFinished();
}

bool CDecryptJob::DecryptItem(DecryptWorkItem& item) {
    progress_.Update([&](ProgressSnapshot& p) { p.currentFile = item.source; });
    SetStatus(u"Processing file");
    // Saved so the plain file can take the container's attributes once placed.
    item.attributes = platform::GetAttributes(item.source);

    const platform::Path root = platform::DriveRootOf(item.destination);
    uint64_t available = 0;
    // When free space cannot be read, every room check below is skipped and the write itself
    // decides.
    const bool knowFree = platform::FreeBytesFor(root, &available);
    platform::File probe;
    uint64_t length = 0;
    platform::FileTimes times;
    // The probe only reads the length and times; it is closed before the container may be moved or
    // deleted.
    if (!probe.OpenRead(item.source) || !probe.Size(&length)) {
        platform::ShowMessage(Owner(), u"Error: failed to open input file.", item.source, platform::kMbOk);
        return false;
    }
    probe.GetTimes(&times);
    probe.Close();

    platform::Path moved;  // where the container was, when it was moved off the drive
    // Moving the container off only frees room when it lies on the destination's drive.
    const bool sameDrive = SamePath(root, platform::DriveRootOf(item.source));
    // Room for the plain file comes from the container's own space; the
    // container waits whole in the temporary folder meanwhile.
    const auto moveOffDrive = [&]() {
        // Steps run copy, journal, delete; each failure undoes the steps before it, so the
        // container always exists somewhere.
        const platform::Path workFile = NewWorkFilePath(u"WorkFile");
        if (!platform::CopyWholeFile(item.source, workFile)) {
            platform::ShowMessage(nullptr, u"The temp drive is full and there is not enough ram to continue",
                                  u"Critical Error", platform::kMbOk);
            return false;
        }
        // Once the container is gone from the drive the work file is its only copy.
        if (!WriteJobJournal(workFile, {JobJournal::Kind::kDecrypt, item.source, item.destination})) {
            platform::RemoveFile(workFile);
            platform::ShowMessage(nullptr, u"The temp drive is full and there is not enough ram to continue",
                                  u"Critical Error", platform::kMbOk);
            return false;
        }
        // Attributes are kept so a failed removal can restore them.
        const uint32_t attributes = platform::GetAttributes(item.source);
        platform::SetAttributes(item.source, platform::kAttrNormal);
        if (!platform::RemoveFile(item.source)) {
            platform::SetAttributes(item.source, attributes);
            platform::RemoveFile(workFile);
            RemoveJobJournal(workFile);
            platform::ShowMessage(Owner(), u"Error: failed to open input file.", item.source, platform::kMbOk);
            return false;
        }
        // Recorded so a failed decryption can put the container back; item.source is redirected so
        // the write reads the work file.
        moved = item.source;
        item.source = workFile;
        return true;
    };
    // Example: length 100000 with 50000 free. A kept container needs 108192 and always fails here,
    // since length already exceeds available. A removable one needs 0 and goes on to the move.
    if (knowFree && length > available) {
        const uint64_t needed = item.removeSource ? 0 : length + kRoomMargin;
        if (needed > available) {
            platform::ShowMessage(
                Owner(),
                platform::Truncated(
                    platform::FormatText(u"There are not enough bytes free on %s to decrypt %s.\r\n\r\n"
                                         u"At least %s bytes are required and only %s are available.",
                                         {root, item.source, Decimal(length + kReportedMargin), Decimal(available)}),
                    1024),
                u"Copy Error.", platform::kMbOk);
            return false;
        }
        // On another drive nothing can be freed, so the write is simply tried.
        if (sameDrive && !moveOffDrive()) return false;
    }

    progress_.Update([&](ProgressSnapshot& p) {
        p.currentSize = static_cast<uint32_t>(length);
        p.bytesDone = 0;
        p.fraction = 0;
        p.startTime = platform::CurrentClock().NowFileTime();
    });
    bool announced = false;
    const double total = static_cast<double>(length);
    // Example: total 2000, done 500 gives a fraction of 0.25. An empty file shows 1.0, and
    // returning false stops the write once aborted.
    const ChunkProgress progress = [&](double done) {
        if (!announced) {
            announced = true;
            SetStatus(u"Decrypting File");
        }
        progress_.Update([&](ProgressSnapshot& p) {
            p.bytesDone = done;
            p.fraction = total > 0 ? std::min(1.0, done / total) : 1.0;
        });
        return !aborted_;
    };

    const platform::Path staging = StagingPathBeside(item.destination);
    std::u16string storedName;
    // A Cancel that came during the room checks skips the write entirely.
    IoResult result = aborted_ ? IoResult::kCancelled : IoResult::kDone;
    if (result == IoResult::kDone) result = WritePlainFile(item.source, staging, times, progress, &storedName);
    // The drive's free-space figure can be wrong; a full drive found while
    // writing is handled as if it had been known.
    if (result == IoResult::kWriteFailed && platform::IsDiskFull(platform::LastError()) && moved.empty() &&
        item.removeSource && sameDrive && !aborted_) {
        // The retry happens at most once, only if the container was not already moved and may be
        // removed, and the second write reads from the work file.
        if (!moveOffDrive()) return false;
        result = WritePlainFile(item.source, staging, times, progress, &storedName);
    }
    progress_.Update([&](ProgressSnapshot& p) {
        p.currentFile =
            platform::Truncated(platform::FormatText(u"%s (%s)", {item.source, storedName}), capacity::kLongPathUnits);
    });
    // The container stays until the rename is on the disk, so the folder
    // entry can wait for the next removal or the job's end.
    if (result == IoResult::kDone && !PutInPlace(staging, item.destination, platform::EntrySync::kBeforeNextRemoval))
        result = IoResult::kWriteFailed;

    // Only success returns here. Every other result falls through to remove the partial staging
    // file and restore a moved container.
    switch (result) {
    case IoResult::kDone:
        platform::SetAttributes(item.destination, item.attributes);
        SetStatus(u"Finished");
        return true;
    case IoResult::kCancelled: SetStatus(u"Aborting"); break;
    case IoResult::kReadFailed:
        platform::ShowMessage(Owner(), u"Error: failed to open input file.", item.source, platform::kMbOk);
        break;
    case IoResult::kCreateFailed:
        platform::ShowMessage(Owner(), u"Error: failed to open output file.", u"Encryption Process", platform::kMbOk);
        break;
    case IoResult::kWriteFailed:
        platform::ShowMessage(
            Owner(),
            platform::Truncated(
                platform::FormatText(u"There was an error writing %s.\n\nWindows message: %s",
                                     {item.destination, platform::SystemMessage(platform::LastError())}),
                1024),
            u"Copy Error.", platform::kMbOk);
        break;
    }
    platform::RemoveFile(staging);
    if (!moved.empty()) {
        PutContainerBack(item.source, moved);
        // item.source again names the original path, not the deleted work file.
        item.source = moved;
    }
    return false;
}

void CDecryptJob::PutContainerBack(const platform::Path& workFile, const platform::Path& original) {
    // The container is copied back through a staging file, so the original path holds either
    // nothing or a whole container.
    const platform::Path staging = StagingPathBeside(original);
    if (platform::CopyWholeFile(workFile, staging) && PutInPlace(staging, original)) {
        platform::RemoveFile(workFile);
        RemoveJobJournal(workFile);
        return;
    }
    platform::RemoveFile(staging);
    // When the copy or the move fails, the work file is kept and the user is told where it is.
    const platform::Path where = KeepWorkFile(workFile);
    platform::ShowMessage(platform::MainWindow(),
                          platform::FormatText(u"The encrypted file %s could not be put back on the drive.  It is "
                                               u"kept in %s.",
                                               {original, where}),
                          u"Critical Error", platform::kMbOk);
}
