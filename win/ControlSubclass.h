// How a subclassed common control (the folder tree, the file list) finds its
// object: comctl32's subclass keeps the object as its reference data, and each
// message goes to T::HandleControlMessage, which passes what it does not
// handle on with DefSubclassProc. The subclass removes itself at
// WM_NCDESTROY, after T has seen it.
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace subclass_detail {

constexpr UINT_PTR kSubclassId = 1;

template <typename T>
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    T* self = reinterpret_cast<T*>(data);
    const LRESULT result = self->HandleControlMessage(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &Procedure<T>, kSubclassId);
    return result;
}

}  // namespace subclass_detail

// False when the control could not be subclassed.
template <typename T>
bool SubclassControl(HWND control, T* object) {
    return SetWindowSubclass(control, &subclass_detail::Procedure<T>, subclass_detail::kSubclassId,
                             reinterpret_cast<DWORD_PTR>(object)) != FALSE;
}
