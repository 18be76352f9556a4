/*
 * Runs the busy window on a thread of its own. StartBusyWindow fills the record before resuming
 * the thread, and the dialog then publishes its window there and animates on a timer.
 * CloseBusyWindow either messages that window without waiting or, when there is no window yet,
 * takes the thread handle itself; the dialog, finding no thread, then ends itself with 2.
 */
#include "app/BusyWindow.h"

#include "res/resource.h"
#include "win/Dialog.h"
#include "win/Thread.h"

BusyRecord g_busy;

namespace {

class CBusyWindow : public CDialog {
public:
    explicit CBusyWindow(BusyRecord* record) : record_(record) {}
    int result = 0;

protected:
    bool OnInit() override {
        if (!record_ || !record_->thread.load()) {
            Finish(2);
            return true;
        }
        record_->window = hwnd();
        SetTimer(hwnd(), kBusyTimerId, kBusyTimerMs, nullptr);
        return true;
    }

    bool OnTimer(UINT_PTR id) override {
        if (id == kBusyTimerId) {
            SetItemText(IDC_BUSY_TEXT, BusyText(dots_));
            // Cycles 0, 1, 2, 3, 0, so the text gains a dot on each tick and then starts over.
            dots_ = (dots_ + 1) % 4;
        }
        if (!record_->thread.load()) {
            KillTimer(hwnd(), kBusyTimerId);
            Finish(2);
        }
        return true;
    }

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override {
        *handled = false;
        if (message == WM_NCHITTEST) {
            // No caption: the whole window drags it.
            const LRESULT hit = DefWindowProcW(hwnd(), message, wParam, lParam);
            if (hit != HTCLIENT) return 0;
            *handled = true;
            return HTCAPTION;
        }
        // The close message from CloseBusyWindow. Both this path and CloseBusyWindow's own path
        // exchange the handle to null, so only one of them takes it; the dialog then ends with 1.
        if (message == kBusyCloseMessage && wParam == 2 && lParam == 1) {
            KillTimer(hwnd(), kBusyTimerId);
            // This thread now owns its own handle; nothing else will close it.
            const KernelHandle thread(record_->thread.exchange(nullptr));
            record_->window = nullptr;
            record_->threadId = 0;
            Finish(1);
            *handled = true;
            return 0;
        }
        return 0;
    }

private:
    void Finish(int value) {
        // A window that ends itself must not be told to close later.
        HWND self = hwnd();
        if (record_) record_->window.compare_exchange_strong(self, nullptr);
        // Stored before End so that RunBusyWindow can read it once DoModal returns.
        result = value;
        End(value);
    }

    BusyRecord* record_;
    int dots_ = 0;
};

// The thread's body: its exit code is 1 when the window was closed by message and 2 when it ended
// itself.
DWORD RunBusyWindow(BusyRecord* record) {
    CBusyWindow window(record);
    window.DoModal(nullptr, IDD_BUSY);
    return static_cast<DWORD>(window.result);
}

}  // namespace

std::u16string BusyText(int dots) {
    std::u16string text = u"Enumerating drives";
    // Clamped to 0..3: 5 gives three dots, and -1 gives none.
    text.append(static_cast<size_t>(dots < 0 ? 0 : dots > 3 ? 3 : dots), u'.');
    return text;
}

void StartBusyWindow(BusyRecord& record) {
    if (record.thread.load()) return;
    DWORD id = 0;
    // Started suspended so that the handle is in the record before the
    // window's initialisation looks for it.
    KernelHandle thread = StartThread([&record] { return RunBusyWindow(&record); }, {2048, true}, &id);
    // On failure the record stays empty, and CloseBusyWindow then finds nothing to close.
    if (!thread) return;
    record.threadId = id;
    const HANDLE running = thread.release();
    record.thread = running;
    ResumeThread(running);
}

void CloseBusyWindow(BusyRecord& record) {
    if (HWND window = record.window.load()) {
        SendNotifyMessageW(window, kBusyCloseMessage, 2, 1);
        return;
    }
    const KernelHandle thread(record.thread.exchange(nullptr));
    record.window = nullptr;
    record.threadId = 0;
}
