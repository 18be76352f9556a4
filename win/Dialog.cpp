/*
 * Runs dialog templates through one static procedure that finds the CDialog object and hands
 * messages to its virtual handlers. DoModal and Create both pass `this` as the creation parameter.
 * Proc stores it in DWLP_USER at WM_INITDIALOG, reads it back for later messages and clears it at
 * WM_NCDESTROY. End picks EndDialog or DestroyWindow by how the dialog was started.
 */
#include "win/Dialog.h"

#include "crypto/SecretText.h"
#include "platform/win32/Wide.h"

HINSTANCE AppInstance() { return GetModuleHandleW(nullptr); }

INT_PTR CDialog::DoModal(HWND parent, int templateId) {
    // Set before the dialog exists, since End reads it to choose EndDialog over DestroyWindow.
    modal_ = true;
    return DialogBoxParamW(AppInstance(), MAKEINTRESOURCEW(templateId), parent, &CDialog::Proc,
                           reinterpret_cast<LPARAM>(this));
}

HWND CDialog::Create(HWND parent, int templateId) {
    modal_ = false;
    return CreateDialogParamW(AppInstance(), MAKEINTRESOURCEW(templateId), parent, &CDialog::Proc,
                              reinterpret_cast<LPARAM>(this));
}

void CDialog::End(INT_PTR result) {
    if (modal_)
        EndDialog(hwnd_, result);
    else
        DestroyWindow(hwnd_);
}

std::u16string CDialog::ItemText(int id) const { return WindowText(Item(id)); }

void CDialog::SetItemText(int id, const std::u16string& text) { SetDlgItemTextW(hwnd_, id, platform::W(text)); }

INT_PTR CALLBACK CDialog::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    } else {
        self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    // Messages arriving before WM_INITDIALOG find no object and get the default dialog handling.
    if (!self) return FALSE;
    const INT_PTR result = self->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInit() ? TRUE : FALSE;
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_TIMER: return OnTimer(wParam) ? TRUE : FALSE;
    case WM_DESTROY: OnDestroy(); return FALSE;
    default: {
        bool handled = false;
        const INT_PTR result = OnMessage(message, wParam, lParam, &handled);
        if (!handled) return FALSE;
        // Colour messages answer with the brush itself.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return result;
        // A dialog procedure's own return only says handled or not, so other values travel through
        // DWLP_MSGRESULT.
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
        return TRUE;
    }
    }
}

void CDialog::ReadSecret(int id, size_t capacity, SecretText* secret) const {
    // The text is read into a stack buffer of the reserved size, copied into the SecretText, cut
    // to the entry's capacity, and the buffer is zeroed so only the SecretText keeps it.
    wchar_t units[SecretText::kReservedUnits];
    const int got = GetDlgItemTextW(hwnd_, id, units, static_cast<int>(SecretText::kReservedUnits));
    secret->Assign(reinterpret_cast<const char16_t*>(units), got > 0 ? static_cast<size_t>(got) : 0);
    secret->Truncate(capacity);
    SecureZero(units, sizeof units);
}

std::u16string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    // One unit more than the length leaves room for GetWindowTextW's terminator; the resize drops
    // it, and drops any shortfall if the text shrank in between.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int got = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(&text[0]), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}
