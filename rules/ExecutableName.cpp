#include "rules/ExecutableName.h"

#include <vector>

namespace {

// Beyond the system's program extensions: shortcuts and internet shortcuts
// (which start their target), shell commands, HTML applications, the
// script host's types, installers, PowerShell, control-panel items, screen
// savers, MS-DOS programs and their settings.
const char16_t* const kRunsCode[] = {u".lnk", u".url", u".scf", u".hta", u".js",  u".jse", u".vbs", u".vbe",
                                     u".wsf", u".wsh", u".msi", u".ps1", u".cpl", u".scr", u".com", u".pif"};

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Lowered(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out) c = AsciiLower(c);
    return out;
}

std::u16string ExtensionOf(const std::u16string& name) {
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == u'.' || name[end - 1] == u' ')) --end;
    const std::u16string trimmed = name.substr(0, end);
    const size_t dot = trimmed.find_last_of(u'.');
    const size_t separator = trimmed.find_last_of(u"\\/");
    if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator)) return {};
    return Lowered(trimmed.substr(dot));
}

std::vector<std::u16string> SplitList(const std::u16string& list) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(u';', start);
        if (end == std::u16string::npos) end = list.size();
        std::u16string part = list.substr(start, end - start);
        while (!part.empty() && part.front() == u' ') part.erase(0, 1);
        while (!part.empty() && part.back() == u' ') part.pop_back();
        if (part.size() > 1 && part[0] == u'.') parts.push_back(Lowered(part));
        start = end + 1;
    }
    return parts;
}

bool IsBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool IsExecutableName(const std::u16string& name, const std::u16string& pathExt) {
    const std::u16string extension = ExtensionOf(name);
    if (extension.empty()) return false;
    for (const char16_t* known : kRunsCode)
        if (extension == known) return true;
    for (const std::u16string& listed : SplitList(pathExt))
        if (extension == listed) return true;
    return false;
}

bool HasBidiControl(const std::u16string& name) {
    for (char16_t c : name)
        if (IsBidiControl(c)) return true;
    return false;
}

std::u16string ShownName(const std::u16string& name) {
    std::u16string shown = name;
    for (char16_t& c : shown)
        if (c < 0x20 || c == 0x7F || IsBidiControl(c)) c = u'?';
    return shown;
}
