// char16_t and wchar_t are the same 16-bit units on Windows.
#pragma once
#include <string>

namespace platform {
inline const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
}  // namespace platform
