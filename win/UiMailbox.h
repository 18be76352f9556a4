// The UI thread's mailbox. Worker threads (the folder scans, the change
// watcher, the watchers of opened files) hand it work that must run on the UI
// thread, since the windows and the state they show belong to it; the work
// runs there inside one message while the UI thread serves its queue. The
// main window opens the mailbox when it is made and closes it when it goes.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "win/BaseWindow.h"

class UiMailbox : public BaseWindow<UiMailbox> {
public:
    UiMailbox() = default;
    ~UiMailbox() { Close(); }

    // UI thread. Timer requests start timers of `timerOwner`. False when the
    // mailbox cannot be opened (it stays closed).
    bool Open(HWND timerOwner);
    // UI thread. Work handed in afterwards is refused; posted work not yet
    // run is dropped.
    void Close();
    bool IsOpen() const { return address_.load() != nullptr; }

    // Any thread: runs `work` on the UI thread and returns once it is done;
    // false, without running it, while the mailbox is closed. The caller may
    // hold no lock: the UI thread may be waiting for it.
    bool Run(const std::function<void()>& work) const;
    // Any thread, without waiting: `work` runs on the UI thread later. False
    // while the mailbox is closed.
    bool Post(std::function<void()> work);
    // Any thread, without waiting: (re)starts or stops a timer of the owner;
    // timers belong to the thread that owns the window.
    void StartTimer(UINT_PTR id, UINT milliseconds) const;
    void KillTimer(UINT_PTR id) const;

private:
    friend class BaseWindow<UiMailbox>;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void DropPosted();

    // The mailbox's window, read by the worker threads.
    std::atomic<HWND> address_{nullptr};
    HWND timerOwner_ = nullptr;
    // Held while posting and while closing, so that no posted work is left
    // in a queue nobody drains.
    std::mutex postLock_;
};

// The process's one mailbox: the main window's.
UiMailbox& UiThreadMailbox();
