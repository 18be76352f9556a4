#include "engine/EncryptJob.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/JobJournal.h"
#include "engine/JobView.h"
#include "engine/WipeFile.h"
#include "platform/Clock.h"
#include "platform/DeleteFileReporting.h"
#include "platform/Text.h"
#include "vault/CrtRand.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

std::atomic<int> g_encryptJobs{0};
// One encryption at a time in the whole process: a re-encryption started by
// a watcher waits for a running job.
std::timed_mutex g_encryptSerial;

constexpr uint64_t kMinDestinationFree = 8192;

// The container could not be written to or put in place on the drive.
void ReportPlacingFailed(platform::WindowRef owner, const platform::Path& source) {
    const std::u16string text = platform::FormatText(
        u"There was an error trying to place the encrypted file on the drive while encrypting %s.\n\nWindows "
        u"message: %s",
        {source, platform::SystemMessage(platform::LastError())});
    platform::ShowMessage(owner, platform::Truncated(text, 1024), u"Copy Error.", platform::kMbOk);
}

// The failures both routes tell alike, the source that would not read and
// the output that could not be made; false for any other result.
bool ReportedUnopened(IoResult result, platform::WindowRef owner, const platform::Path& source) {
    if (result == IoResult::kReadFailed) {
        platform::ShowMessage(owner, u"Error: failed to read input file.", source, platform::kMbOk);
        return true;
    }
    if (result == IoResult::kCreateFailed) {
        platform::ShowMessage(owner, u"Error: failed to open output file.", u"Encryption Process", platform::kMbOk);
        return true;
    }
    return false;
}

}  // namespace

bool EncryptionRunning() { return g_encryptJobs > 0; }

CEncryptJob::CEncryptJob() {
    ++g_encryptJobs;
    g_crtRand.Seed(static_cast<uint32_t>(platform::CurrentClock().NowFileTime() / 10000000ull));
}

CEncryptJob::~CEncryptJob() { --g_encryptJobs; }

int CEncryptJob::Run() {
    ResetForRun();
    runningEvent_.Close();
    runningEvent_.Create(u"RunningEvent");
    runningEvent_.Reset();
    if (items_.empty()) return 0;

    JobView& view = CurrentJobView();
    while (!g_encryptSerial.try_lock_for(std::chrono::milliseconds(50))) view.KeepResponsive();
    std::lock_guard<std::timed_mutex> serial(g_encryptSerial, std::adopt_lock);

    const uint64_t now = platform::CurrentClock().NowFileTime();
    const uint32_t count = static_cast<uint32_t>(items_.size());
    progress_.Update([&](ProgressSnapshot& p) {
        p = ProgressSnapshot();
        p.itemCount = count;
        p.startTime = now;
        p.ramIndicator = u"Checking";
    });
    std::thread worker(&CEncryptJob::Work, this);
    const int result = view.ShowEncryptProgress(*this);
    view.WaitForWorker(*this);
    worker.join();
    runningEvent_.Close();
    return result;
}

void CEncryptJob::Work() {
    const CommandBytes sizes = ItemSizes(items_, [](const EncryptWorkItem& item) { return item.enabled; });
    for (size_t i = 0; i < items_.size(); ++i) {
        EncryptWorkItem& item = items_[i];
        progress_.StartItem(sizes, i);
        progress_.Update([&](ProgressSnapshot& p) {
            p.ramIndicator = u"Checking";
            p.currentIndex = static_cast<uint32_t>(i);
            p.itemSource = item.source;
            p.itemDestination = item.destination;
        });
        if (!item.enabled) continue;
        progress_.Update([&](ProgressSnapshot& p) { p.currentFile = item.name; });

        uint64_t available = 0;
        const bool knowFree = platform::FreeBytesFor(platform::DriveRootOf(item.destination), &available);
        if (knowFree && available < kMinDestinationFree) {
            platform::ShowMessage(platform::MainWindow(),
                                  u"There is not enough free disk space on the destination drive.", u"Vaultkeep Error",
                                  platform::kMbOk);
            break;
        }
        EncryptItem(item, knowFree ? &available : nullptr);
        progress_.Update([&](ProgressSnapshot& p) {
            p.currentFile.clear();
            p.fraction = 0;
        });
        ApplyHeldCancel(i + 1 < items_.size());
        if (aborted_) break;
    }
    runningEvent_.Set();
    MarkFinished();
    CurrentJobView().RefreshListSoon(200);
}

bool CEncryptJob::EncryptItem(EncryptWorkItem& item, const uint64_t* freeBytes) {
    progress_.Update([&](ProgressSnapshot& p) { p.currentFile = item.source; });
    SetStatus(u"Processing file");
    item.attributes = platform::GetAttributes(item.source);
    platform::File source;
    if (!source.OpenRead(item.source)) {
        platform::ShowMessage(Owner(), u"Error: failed to open input file.", item.source, platform::kMbOk);
        return false;
    }
    uint64_t size = 0;
    source.GetTimes(&item.times);
    if (!source.Size(&size)) {
        platform::ShowMessage(Owner(), u"Error: failed to open input file.", item.source, platform::kMbOk);
        return false;
    }
    // The header keeps the size in 32 bits: a larger file would come back cut short.
    if (size > kMaxPlainSize) {
        platform::ShowMessage(Owner(),
                              platform::FormatText(u"The file %s is 4 GB or larger and cannot be encrypted.  It has "
                                                   u"been left unchanged.",
                                                   {item.source}),
                              u"Vaultkeep Error", platform::kMbOk);
        return false;
    }
    const uint32_t plainSize = static_cast<uint32_t>(size);
    g_config.setKeyId(KeyIdOf(g_vaultKey));
    progress_.Update([&](ProgressSnapshot& p) {
        p.currentSize = plainSize;
        p.fraction = 0;
        p.bytesDone = 0;
    });
    SetStatus(u"Encrypting File");
    if (aborted_) return false;

    // The plain file's own space can be reused when it sits on the destination drive.
    const bool sameDrive = SamePath(platform::DriveRootOf(item.source), platform::DriveRootOf(item.destination));
    const bool mayFreeSource = item.removeSource || sameDrive;
    if (freeBytes != nullptr && *freeBytes < ContainerSize(plainSize) && mayFreeSource)
        return EncryptThroughWorkFile(item, source, plainSize);

    const double padded = static_cast<double>(PaddedSize(plainSize));
    bool inMemory = false;
    bool announced = false;
    const ChunkProgress encrypting = [&](double done) {
        if (!announced) {
            announced = true;
            progress_.Update([&](ProgressSnapshot& p) { p.ramIndicator = inMemory ? u"Yes" : u"No"; });
            SetStatus(u"Encrypting");
        }
        progress_.Update([&](ProgressSnapshot& p) {
            p.bytesDone = done;
            p.fraction = padded > 0 ? done / padded : 1.0;
        });
        return !aborted_;
    };
    bool writingAnnounced = false;
    const ChunkProgress writing = [&](double done) {
        if (!writingAnnounced) {
            writingAnnounced = true;
            SetStatus(u"Writing");
        }
        progress_.Update([&](ProgressSnapshot& p) {
            p.bytesDone = done;
            p.fraction = padded > 0 ? done / padded * 0.5 : 0.5;
        });
        return !aborted_;
    };

    const platform::Path staging = StagingPathBeside(item.destination);
    const IoResult result =
        WriteContainer(source, plainSize, item.name, item.times, staging, &inMemory, encrypting, writing);
    if (result == IoResult::kCancelled) {
        SetStatus(u"Aborting");
        return false;
    }
    if (ReportedUnopened(result, Owner(), item.source)) return false;
    if (result == IoResult::kWriteFailed) {
        if (platform::IsDiskFull(platform::LastError())) {
            if (mayFreeSource) return EncryptThroughWorkFile(item, source, plainSize);
            platform::ShowMessage(Owner(), u"Not enough free space is available to finish the encryption",
                                  u"Encryption Error", platform::kMbOk);
        } else {
            ReportPlacingFailed(Owner(), item.source);
        }
        return false;
    }

    SetStatus(u"Closing");
    source.Close();
    // The plain file stays until the rename is on the disk, so the folder
    // entry can wait for the next removal or the job's end.
    // Encrypted where it lies, the file being replaced is the source, just looked at.
    const bool overSource = item.source == item.destination;
    if (!PutInPlace(staging, item.destination, platform::EntrySync::kBeforeNextRemoval,
                    overSource ? &item.attributes : nullptr)) {
        ReportPlacingFailed(Owner(), item.source);
        platform::RemoveFile(staging);
        return false;
    }
    platform::SetAttributes(item.destination, item.attributes);
    item.done = true;
    if (item.removeSource && !SamePath(item.source, item.destination)) DeleteFileReporting(item.source);
    progress_.Update([](ProgressSnapshot& p) { p.fraction = 1.0; });
    SetStatus(u"Finished");
    return true;
}

// The drive cannot hold the plain file and its container at once. The
// container is completed in the temporary folder first; only then is the
// plain file removed to make room, and if the container still cannot be
// placed the plain file is written back from it.
namespace {

// An opened container's decrypted copy lives in the work folder: its bytes
// must not stay behind on the computer's disk when it makes room.
bool RemovePlainSource(const platform::Path& source) {
    const platform::Path folder = WorkFolder();
    const bool isCopy = source.size() > folder.size() &&
                        platform::UpperCase(source.substr(0, folder.size())) == platform::UpperCase(folder);
    if (isCopy && WipeFile(source)) return true;
    return DeleteFileReporting(source);
}

}  // namespace

bool CEncryptJob::EncryptThroughWorkFile(EncryptWorkItem& item, platform::File& source, uint32_t plainSize) {
    progress_.Update([](ProgressSnapshot& p) { p.ramIndicator = u"No"; });
    SetStatus(u"Encrypting");
    const double total = plainSize > 0 ? static_cast<double>(plainSize) : 1.0;
    const ChunkProgress encrypting = [&](double done) {
        progress_.Update([&](ProgressSnapshot& p) {
            p.bytesDone = done;
            p.fraction = std::min(1.0, done / total);
        });
        return !aborted_;
    };
    const platform::Path workFile = NewWorkFilePath(u"Vaultkeep");
    bool inMemory = false;
    const IoResult result =
        WriteContainer(source, plainSize, item.name, item.times, workFile, &inMemory, encrypting, encrypting);
    if (result == IoResult::kCancelled) {
        SetStatus(u"Aborting");
        return false;
    }
    // Each failure as the route beside the file tells it: only a full
    // temporary folder is a matter of free space.
    if (ReportedUnopened(result, Owner(), item.source)) return false;
    if (result == IoResult::kWriteFailed) {
        platform::ShowMessage(Owner(), u"Not enough free space is available to finish the encryption",
                              u"Encryption Error", platform::kMbOk);
        SetStatus(u"Disk space error");
        return false;
    }

    // From here the plain file gives way to its container: a Cancel now would
    // leave neither where the user expects, so it waits until the step is over.
    source.Close();
    if (!HoldCancel()) {
        platform::RemoveFile(workFile);
        SetStatus(u"Aborting");
        return false;
    }
    const CancelHold hold(*this);
    SetStatus(u"Copying work file to destination - Can't abort");
    // From here until the container is in place the work file may be the only
    // copy: without its note a run cut short would leave it unfound.
    if (!WriteJobJournal(workFile, {JobJournal::Kind::kEncrypt, item.source, item.destination})) {
        platform::RemoveFile(workFile);
        platform::ShowMessage(Owner(), u"Not enough free space is available to finish the encryption",
                              u"Encryption Error", platform::kMbOk);
        SetStatus(u"Disk space error");
        return false;
    }
    if (!RemovePlainSource(item.source)) {
        platform::RemoveFile(workFile);
        RemoveJobJournal(workFile);
        return false;
    }
    uint64_t available = 0;
    const uint64_t needed = ContainerSize(plainSize);
    if (platform::FreeBytesFor(platform::DriveRootOf(item.destination), &available) && available <= needed) {
        platform::ShowMessage(Owner(), u"Not enough free space is available to finish the encryption",
                              u"Encryption Error", platform::kMbOk);
        SetStatus(u"Disk space error");
        RestorePlainFile(item, workFile);
        return false;
    }
    const platform::Path staging = StagingPathBeside(item.destination);
    if (!platform::CopyWholeFile(workFile, staging) || !PutInPlace(staging, item.destination)) {
        ReportPlacingFailed(Owner(), item.source);
        platform::RemoveFile(staging);
        RestorePlainFile(item, workFile);
        return false;
    }
    platform::RemoveFile(workFile);
    RemoveJobJournal(workFile);
    platform::SetAttributes(item.destination, item.attributes);
    item.done = true;
    progress_.Update([](ProgressSnapshot& p) { p.fraction = 1.0; });
    SetStatus(u"Finished");
    return true;
}

bool CEncryptJob::RestorePlainFile(const EncryptWorkItem& item, const platform::Path& workFile) {
    // Written beside the place and moved there whole: a run cut short here
    // must not leave a partial file that looks like the user's own.
    const platform::Path staging = StagingPathBeside(item.source);
    IoResult restored = WritePlainFile(
        workFile, staging, item.times, [](double) { return true; }, nullptr);
    if (restored == IoResult::kDone && !PutInPlace(staging, item.source)) restored = IoResult::kWriteFailed;
    if (restored != IoResult::kDone) platform::RemoveFile(staging);
    if (restored == IoResult::kDone) {
        platform::SetAttributes(item.source, item.attributes);
        platform::RemoveFile(workFile);
        RemoveJobJournal(workFile);
        return true;
    }
    const platform::Path where = KeepWorkFile(workFile);
    platform::ShowMessage(platform::MainWindow(),
                          platform::FormatText(u"The file %s could not be encrypted on the drive and could not be put "
                                               u"back there.  Its encrypted copy is kept in %s.",
                                               {item.source, where}),
                          u"Critical Error", platform::kMbOk);
    return false;
}
