// UTF-16 text helpers shared by the core and both platform backends.
#pragma once
#include <string>

namespace platform {

std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const std::string& text);

// Replaces each "%s" in order by the next argument; other text is kept as is.
std::u16string FormatText(const std::u16string& format, std::initializer_list<std::u16string> args);

// The bounded copy every fixed-size text field uses: at most capacity - 1 units.
std::u16string Truncated(const std::u16string& text, size_t capacity);

}  // namespace platform
