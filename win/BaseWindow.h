// How every window class of the program finds its object: the object's
// address goes to CreateWindowExW as the creation parameter, is kept in the
// window's user data at WM_NCCREATE, and each message then goes to
// T::HandleMessage. T may also have OnFinalMessage(), called after
// WM_NCDESTROY, where an object the window owns deletes itself. T may keep
// both private and befriend BaseWindow<T>.
#pragma once
#include <windows.h>

template <typename T>
class BaseWindow {
public:
    HWND hwnd() const { return hwnd_; }

    // The object of a window of this class; null for any other window.
    static T* FromHandle(HWND window) {
        if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&WindowProc))
            return nullptr;
        return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    // The procedure to register the class with.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        T* self = nullptr;
        if (message == WM_NCCREATE) {
            self = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
            // A window of the class made without its object could answer nothing.
            if (!self) return FALSE;
            static_cast<BaseWindow*>(self)->hwnd_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        }
        // A few messages (WM_GETMINMAXINFO) come before WM_NCCREATE.
        if (!self) return DefWindowProcW(window, message, wParam, lParam);
        const LRESULT result = self->HandleMessage(message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            static_cast<BaseWindow*>(self)->hwnd_ = nullptr;
            self->OnFinalMessage();
        }
        return result;
    }

protected:
    BaseWindow() = default;
    ~BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;

    // Creates the window bound to this object.
    HWND CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance) {
        return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId, instance,
                               static_cast<T*>(this));
    }

    void OnFinalMessage() {}

private:
    HWND hwnd_ = nullptr;
};
