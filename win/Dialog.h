// The base of every dialog: keeps `this` from WM_INITDIALOG on and hands each
// message to a small virtual handler. Results live in the derived dialog's
// own fields, not in the DialogBox return value (which Wine replaces by the
// default button's id when a dialog's loop meets WM_QUIT).
#pragma once
#include <windows.h>

#include <string>

class SecretText;

HINSTANCE AppInstance();

class CDialog {
public:
    virtual ~CDialog() = default;

    // Runs the dialog modally; returns the value given to End.
    INT_PTR DoModal(HWND parent, int templateId);
    // Creates it modeless (for tests and child pages).
    HWND Create(HWND parent, int templateId);
    HWND hwnd() const { return hwnd_; }

protected:
    virtual bool OnInit() { return true; }
    // True when the command was handled.
    virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
    virtual bool OnTimer(UINT_PTR /*id*/) { return false; }
    // Every other message; set *handled to answer it.
    virtual INT_PTR OnMessage(UINT /*message*/, WPARAM, LPARAM, bool* handled) {
        *handled = false;
        return 0;
    }
    // Called for WM_DESTROY, before the window is gone.
    virtual void OnDestroy() {}

    void End(INT_PTR result);
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    std::u16string ItemText(int id) const;
    // A password or answer, as an entry of `capacity` units (terminator
    // included) holds it, read without leaving a copy behind.
    void ReadSecret(int id, size_t capacity, SecretText* secret) const;
    void SetItemText(int id, const std::u16string& text);
    void EnableItem(int id, bool enable) { EnableWindow(Item(id), enable); }
    void ShowItem(int id, bool show) { ShowWindow(Item(id), show ? SW_SHOW : SW_HIDE); }
    bool IsChecked(int id) const { return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) { CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED); }

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    bool modal_ = false;
};

// UTF-16 text of any window.
std::u16string WindowText(HWND hwnd);
