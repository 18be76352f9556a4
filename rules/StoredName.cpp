#include "rules/StoredName.h"

#include "rules/TreePaths.h"

namespace {

bool IsForbiddenUnit(char16_t c) {
    if (c < 0x20) return true;
    switch (c) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    // Bidirectional controls make "exe.txt" show as something else.
    case 0x200E:
    case 0x200F:
    case 0x202A:
    case 0x202B:
    case 0x202C:
    case 0x202D:
    case 0x202E:
    case 0x2066:
    case 0x2067:
    case 0x2068:
    case 0x2069: return true;
    default: return false;
    }
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Windows opens the device for these whatever follows the first dot.
bool IsDeviceName(const std::u16string& name) {
    static const char16_t* const kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
    std::u16string stem = name.substr(0, name.find(u'.'));
    // "NUL .txt" is the device too: trailing spaces of the stem do not count.
    while (!stem.empty() && stem.back() == u' ') stem.pop_back();
    for (char16_t& c : stem) c = Upper(c);
    for (const char16_t* device : kDevices)
        if (stem == device) return true;
    if (stem.size() == 4 && (stem.compare(0, 3, u"COM") == 0 || stem.compare(0, 3, u"LPT") == 0))
        return stem[3] >= u'1' && stem[3] <= u'9';
    return false;
}

// A high half followed by a low half is one character; either half alone is
// no text at all.
bool HasLoneSurrogate(const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

}  // namespace

bool IsSafeStoredName(const std::u16string& name) {
    if (name.empty() || name.find_first_not_of(u'.') == std::u16string::npos) return false;
    for (char16_t c : name)
        if (IsForbiddenUnit(c)) return false;
    if (name.back() == u'.' || name.back() == u' ') return false;
    return !HasLoneSurrogate(name) && !IsDeviceName(name);
}

bool JoinStoredName(const platform::Path& folder, const std::u16string& name, platform::Path* out) {
    if (!IsSafeStoredName(name)) return false;
    platform::Path joined;
    if (!JoinTreePath(folder, name, platform::Path::npos, &joined)) return false;
    // A second guard: whatever the name, the file lands in `folder` itself.
    if (!SameTreePath(ParentFolder(joined), folder)) return false;
    *out = joined;
    return true;
}
