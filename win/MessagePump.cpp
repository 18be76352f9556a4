#include "win/MessagePump.h"

void PumpWaitingMessages(HACCEL accelerators) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Swallowing it here would leave the program running after Exit.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (accelerators && TranslateAcceleratorW(message.hwnd, accelerators, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
