// Text from the drive as the terminal may show it.
#pragma once
#include <string>

// Control characters (an escape sequence could rewrite the screen or the
// title) and bidirectional controls (which reorder what follows them) become
// '?'; the rest goes out as UTF-8.
std::string Shown(const std::u16string& text);
