/*
 * Every message loop here goes through Dispatch. It first offers keys to the window set by
 * SetShortcutWindow as accelerators, then does the normal translate and dispatch. RunMessageLoop
 * runs until WM_QUIT, and PumpWaitingMessages drains the queue once. WaitServingMessages blocks on
 * a handle while serving messages. The last two repost any WM_QUIT they take, so the outer loop
 * still ends.
 */
#include "win/MessagePump.h"

#include <cwchar>

namespace {

HWND s_shortcutWindow = nullptr;

bool IsEditBox(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && _wcsicmp(name, L"Edit") == 0;
}

void Dispatch(MSG* message, HACCEL accelerators) {
    if (accelerators) {
        HWND target = ShortcutTarget(message->hwnd);
        if (target && TranslateAcceleratorW(target, accelerators, message)) return;
    }
    TranslateMessage(message);
    DispatchMessageW(message);
}

}  // namespace

void SetShortcutWindow(HWND window) { s_shortcutWindow = window; }

HWND ShortcutTarget(HWND keyWindow) {
    // With no shortcut window, or one already destroyed, the key's own window takes the
    // accelerators.
    if (!s_shortcutWindow || !IsWindow(s_shortcutWindow)) return keyWindow;
    // Keys from windows outside the shortcut window get no accelerators, and keys in an edit box
    // are left to the edit box.
    if (!keyWindow || (keyWindow != s_shortcutWindow && !IsChild(s_shortcutWindow, keyWindow))) return nullptr;
    if (IsEditBox(keyWindow)) return nullptr;
    return s_shortcutWindow;
}

int RunMessageLoop(HACCEL accelerators) {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        // A failed GetMessage would otherwise spin here for ever.
        if (got == -1) return 0;
        Dispatch(&message, accelerators);
    }
}

bool PumpWaitingMessages(HACCEL accelerators) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        Dispatch(&message, accelerators);
    }
    return true;
}

bool WaitServingMessages(HANDLE object) {
    bool quit = false;
    int quitCode = 0;
    bool ok = true;
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_ALLINPUT);
        // WAIT_OBJECT_0 + 1 means input arrived; any other result ends the wait and returns false.
        if (woke == WAIT_OBJECT_0) break;
        if (woke != WAIT_OBJECT_0 + 1) {
            ok = false;
            break;
        }
        // A quit left in the queue would wake the wait at once, again and again.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(message.wParam);
                continue;
            }
            // No accelerators are passed here, so keys pressed during the wait are never taken as
            // shortcuts.
            Dispatch(&message, nullptr);
        }
    }
    if (quit) PostQuitMessage(quitCode);
    return ok;
}
