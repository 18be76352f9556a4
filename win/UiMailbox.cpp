/*
 * Runs work on the UI thread through a hidden message-only window. Run sends a pointer to the
 * caller's function and waits; Post queues a heap copy that the window procedure deletes after
 * running it; timer requests are forwarded to the owner window. Open publishes the window in
 * address_. Close clears address_ under postLock_ first, so nothing more can be queued, then frees
 * the pending posts before destroying the window.
 */
#include "win/UiMailbox.h"

#include <memory>
#include <utility>

namespace {

constexpr wchar_t kMailboxClass[] = L"VaultkeepUiMailbox";
// wParam unused, lParam a const std::function<void()>* owned by the sender.
constexpr UINT kRunMessage = WM_APP + 0x5D1;
// wParam a timer id, lParam its period in ms, or 0 to stop it.
constexpr UINT kTimerMessage = WM_APP + 0x5D2;
// lParam a std::function<void()>* the receiver deletes.
constexpr UINT kPostedMessage = WM_APP + 0x5D3;

bool RegisterMailboxClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &UiMailbox::WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kMailboxClass;
    // A second Open finds the class already registered, which still counts as success.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool UiMailbox::Open(HWND timerOwner) {
    Close();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterMailboxClass(instance)) return false;
    // A message-only window: it is never shown and no broadcast reaches it.
    if (!CreateBound(0, kMailboxClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance)) return false;
    timerOwner_ = timerOwner;
    address_ = hwnd();
    return true;
}

void UiMailbox::Close() {
    std::lock_guard<std::mutex> hold(postLock_);
    // Run, StartTimer and KillTimer read address_ without the lock, so clearing it first makes
    // them refuse from this point on.
    const HWND window = address_.exchange(nullptr);
    if (!window) return;
    // Runs before DestroyWindow so each queued copy is taken back and deleted rather than lost
    // with the window.
    DropPosted();
    DestroyWindow(window);
    timerOwner_ = nullptr;
}

void UiMailbox::DropPosted() {
    MSG message;
    while (PeekMessageW(&message, hwnd(), kPostedMessage, kPostedMessage, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
}

bool UiMailbox::Run(const std::function<void()>& work) const {
    const HWND window = address_.load();
    if (!window) return false;
    // The window procedure answers 1 only after running the work, so a failed send reads as not
    // run.
    return SendMessageW(window, kRunMessage, 0, reinterpret_cast<LPARAM>(&work)) == 1;
}

bool UiMailbox::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> hold(postLock_);
    const HWND window = address_.load();
    if (!window) return false;
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    // If posting fails, owned still frees the copy.
    if (!PostMessageW(window, kPostedMessage, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
    owned.release();
    return true;
}

void UiMailbox::StartTimer(UINT_PTR id, UINT milliseconds) const {
    if (const HWND window = address_.load()) PostMessageW(window, kTimerMessage, id, milliseconds);
}

void UiMailbox::KillTimer(UINT_PTR id) const {
    if (const HWND window = address_.load()) PostMessageW(window, kTimerMessage, id, 0);
}

LRESULT UiMailbox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // lParam points at the sender's own function, which stays alive because SendMessage blocks
    // until this returns.
    case kRunMessage: (*reinterpret_cast<const std::function<void()>*>(lParam))(); return 1;
    case kPostedMessage: {
        const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
        (*work)();
        return 0;
    }
    case kTimerMessage:
        // Requests that arrive after the owner is gone are ignored.
        if (timerOwner_ && IsWindow(timerOwner_)) {
            if (lParam)
                SetTimer(timerOwner_, wParam, static_cast<UINT>(lParam), nullptr);
            else
                ::KillTimer(timerOwner_, wParam);
        }
        return 0;
    default: return DefWindowProcW(hwnd(), message, wParam, lParam);
    }
}

UiMailbox& UiThreadMailbox() {
    // Never destroyed: a watcher thread may still hand it work while the
    // process ends.
    static UiMailbox* const mailbox = new UiMailbox;
    return *mailbox;
}
