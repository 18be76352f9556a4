// How a subclassed common control (the folder tree, the file list) finds its
// object: the control's user data, which the common controls leave to their
// owner, holds the object with the procedure it replaced, and each message
// goes to T::HandleControlMessage, which passes what it does not handle on
// with CallControlProc. The subclass removes itself at WM_NCDESTROY, after T
// has seen it.
//
// Not comctl32's SetWindowSubclass: it finds its chain through a window
// property, and under Wine every read of one asks the server, twice a
// message; the folder tree's rescans took four times as long with it.
#pragma once
#include <windows.h>

#include <new>

namespace subclass_detail {

struct Binding {
    void* object;
    WNDPROC replaced;
};

inline Binding* BindingOf(HWND window) { return reinterpret_cast<Binding*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

template <typename T>
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Binding* binding = BindingOf(window);
    if (!binding) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = static_cast<T*>(binding->object)->HandleControlMessage(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(binding->replaced));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete binding;
    }
    return result;
}

}  // namespace subclass_detail

// False when the control could not be subclassed.
template <typename T>
bool SubclassControl(HWND control, T* object) {
    auto* binding = new (std::nothrow) subclass_detail::Binding{object, nullptr};
    if (!binding) return false;
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(binding));
    binding->replaced = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclass_detail::Procedure<T>)));
    if (binding->replaced) return true;
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete binding;
    return false;
}

// The control's own handling of a message, for the messages the object
// leaves to it.
inline LRESULT CallControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const subclass_detail::Binding* binding = subclass_detail::BindingOf(control);
    if (!binding) return DefWindowProcW(control, message, wParam, lParam);
    return CallWindowProcW(binding->replaced, control, message, wParam, lParam);
}
