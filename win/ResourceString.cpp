#include "win/ResourceString.h"

namespace {

// The longest string the resources hold is a window class name or a title.
constexpr int kResourceStringUnits = 101;

}  // namespace

std::u16string ResourceString(UINT id, HINSTANCE instance) {
    wchar_t buffer[kResourceStringUnits] = {};
    LoadStringW(instance ? instance : GetModuleHandleW(nullptr), id, buffer, kResourceStringUnits);
    return reinterpret_cast<const char16_t*>(buffer);
}
