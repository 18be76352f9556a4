/*
 * Works on a copy, one UTF-16 unit at a time: C0 and C1 controls and the bidirectional marks
 * become '?', and surrogates pass untouched.
 */
#include "cli/ShownText.h"

#include "platform/Text.h"

std::string Shown(const std::u16string& text) {
    std::u16string safe = text;
    for (char16_t& c : safe) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool bidi = c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (control || bidi) c = u'?';
    }
    return platform::ToUtf8(safe);
}
