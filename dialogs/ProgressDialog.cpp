#include "dialogs/ProgressDialog.h"

#include <windows.h>

#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "engine/ProgressDisplay.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "res/resource.h"
#include "win/Dialog.h"
#include "win/MainTimers.h"
#include "win/MessagePump.h"

namespace {

constexpr UINT_PTR kEncryptTimer = 1000;
constexpr UINT kEncryptTimerMs = 400;
constexpr UINT_PTR kDecryptTimer = 1001;
constexpr UINT kDecryptTimerMs = 100;
constexpr UINT kDecryptDone = WM_USER + 101;
// Cancel waits this long for the encryption worker to stop.
constexpr int kCancelWaitSteps = 500;
constexpr uint32_t kCancelWaitStepMs = 10;
constexpr int kNotEnded = -1;
// The worker's end is not a handle to wait on: it is looked at this often
// while messages are served.
constexpr DWORD kWorkerPollMs = 20;

class CProgressDialog : public CDialog {
public:
    explicit CProgressDialog(CEncryptJob& job) : encrypt_(&job) {}
    explicit CProgressDialog(CDecryptJob& job) : decrypt_(&job) {}

    // The value the dialog ended with, or kNotEnded when its loop was left
    // another way (a quit message).
    int result = kNotEnded;

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

private:
    bool Finished() const { return encrypt_ ? encrypt_->Finished() : decrypt_->Finished(); }
    void UpdateDisplay();
    void Apply(const ProgressDisplayUpdate& update);
    void Finish(int value);
    void Cancel();

    CEncryptJob* encrypt_ = nullptr;
    CDecryptJob* decrypt_ = nullptr;
    ProgressDisplayState state_;
    bool cancelling_ = false;
};

bool CProgressDialog::OnInit() {
    result = kNotEnded;
    state_ = ProgressDisplayState();
    if (encrypt_) {
        encrypt_->progressWindow = hwnd();
        UpdateDisplay();
        if (result == kNotEnded) SetTimer(hwnd(), kEncryptTimer, kEncryptTimerMs, nullptr);
    } else {
        SetWindowTextW(hwnd(), L"Decrypting Files");
        SetItemText(IDC_PROGRESS_BUSY_TEXT, u"Vaultkeep (Personal Edition) is busy decrypting one or more files.");
        SetItemText(IDC_PROGRESS_FILE_LABEL, u"Decrypting file:");
        decrypt_->progressWindow = hwnd();
        UpdateDisplay();
        if (result == kNotEnded) SetTimer(hwnd(), kDecryptTimer, kDecryptTimerMs, nullptr);
    }
    return true;
}

void CProgressDialog::UpdateDisplay() {
    if (result != kNotEnded) return;
    const uint64_t now = platform::CurrentClock().NowFileTime();
    if (encrypt_) {
        const ProgressDisplayUpdate update = UpdateEncryptDisplay(encrypt_->progress().Snapshot(), state_, now);
        if (update.endDialog || encrypt_->Finished()) {
            // A Cancel held back by the last step stopped the items after it.
            Finish(encrypt_->Aborted() ? 2 : 0);
            return;
        }
        Apply(update);
    } else {
        // The worker's last state is not shown: the dialog ends with it.
        if (decrypt_->Finished()) {
            Finish(1);
            return;
        }
        Apply(UpdateDecryptDisplay(decrypt_->progress().Snapshot(), state_, now));
    }
}

void CProgressDialog::Apply(const ProgressDisplayUpdate& update) {
    const std::pair<int, const std::optional<std::u16string>*> lines[] = {
        {IDC_PROGRESS_SOURCE, &update.source},       {IDC_PROGRESS_DESTINATION, &update.destination},
        {IDC_PROGRESS_OPERATION, &update.operation}, {IDC_PROGRESS_TIME_LEFT, &update.timeLeft},
        {IDC_PROGRESS_COUNT, &update.count},         {IDC_PROGRESS_RAM, &update.ramIndicator},
        {IDC_PROGRESS_TOTAL, &update.total},
    };
    for (const auto& line : lines) {
        if (!line.second->has_value()) continue;
        // Unchanged text is not set again, so the lines do not flicker.
        if (ItemText(line.first) != **line.second) SetItemText(line.first, **line.second);
    }
    // Hidden and disabled while the job cannot stop, so that nobody waits on
    // a Cancel that cannot be honoured; offered again with the next item.
    const bool offered = update.cancelOffered && !cancelling_;
    if ((IsWindowEnabled(Item(IDCANCEL)) != FALSE) != offered) EnableItem(IDCANCEL, offered);
    const bool shown = (GetWindowLongW(Item(IDCANCEL), GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != update.cancelOffered) ShowItem(IDCANCEL, update.cancelOffered);
}

void CProgressDialog::Finish(int value) {
    if (result != kNotEnded) return;
    result = value;
    KillTimer(hwnd(), encrypt_ ? kEncryptTimer : kDecryptTimer);
    End(value);
}

void CProgressDialog::Cancel() {
    // A second Cancel (the frame's close box) can arrive while the first waits.
    if (result != kNotEnded || cancelling_) return;
    cancelling_ = true;
    if (decrypt_) {
        decrypt_->Cancel();
        Finish(2);
        return;
    }
    // A click queued before the button was hidden, Escape or the close box:
    // the job holds Cancel back while it puts a container in place, and the
    // dialog goes on showing that step instead of freezing until it ends.
    if (!encrypt_->Cancel()) {
        cancelling_ = false;
        return;
    }
    KillTimer(hwnd(), kEncryptTimer);
    EnableItem(IDCANCEL, false);
    // The worker may be showing a message owned by this dialog: keep the
    // thread's messages moving while waiting, or both threads would stall.
    for (int step = 0; step < kCancelWaitSteps && !encrypt_->Finished(); ++step) {
        PumpWaitingMessages();
        if (encrypt_->Finished()) break;
        platform::SleepMs(kCancelWaitStepMs);
    }
    Finish(2);
}

bool CProgressDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    if (id != IDCANCEL) return false;
    Cancel();
    return true;
}

bool CProgressDialog::OnTimer(UINT_PTR id) {
    if (id != kEncryptTimer && id != kDecryptTimer) return false;
    UpdateDisplay();
    return true;
}

INT_PTR CProgressDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = false;
    if (message == kDecryptDone && decrypt_ && wParam == 1 && lParam == 2) {
        Finish(1);
        *handled = true;
    }
    return 0;
}

CProgressView g_progressView;

}  // namespace

int CProgressView::ShowEncryptProgress(CEncryptJob& job) {
    CProgressDialog dialog(job);
    dialog.DoModal(static_cast<HWND>(platform::MainWindow()), IDD_PROGRESS);
    job.progressWindow = nullptr;
    if (dialog.result != kNotEnded) return dialog.result;
    // The program is quitting: stop the worker rather than finish the job unseen.
    job.Cancel();
    return 2;
}

int CProgressView::ShowDecryptProgress(CDecryptJob& job) {
    CProgressDialog dialog(job);
    dialog.DoModal(GetActiveWindow(), IDD_PROGRESS);
    job.progressWindow = nullptr;
    if (dialog.result != kNotEnded) return dialog.result;
    job.Cancel();
    return 2;
}

void CProgressView::RefreshListSoon(uint32_t milliseconds) {
    const HWND main = static_cast<HWND>(platform::MainWindow());
    if (main && IsWindow(main)) SetTimer(main, kTimerListRefresh, milliseconds, nullptr);
}

void CProgressView::KeepResponsive() { PumpWaitingMessages(); }

void CProgressView::WaitForWorker(CJobBase& job) {
    // The worker may be showing a message owned by the main window: this
    // thread serves its messages meanwhile, through the one pump and its rule
    // for a quit request.
    while (!job.WaitFinished(kWorkerPollMs)) PumpWaitingMessages();
}

void InstallProgressDialogs() { SetJobView(&g_progressView); }
