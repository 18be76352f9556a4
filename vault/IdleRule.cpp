#include "vault/IdleRule.h"

#include <limits>

namespace {

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

int32_t ParseDecimalInt32(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated in 64 bits and held just past the 32-bit range, so that a
    // long run of digits can neither overflow nor wrap back into range.
    constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - u'0');
        if (magnitude > kCap) magnitude = kCap;
    }
    if (negative) return static_cast<int32_t>(-magnitude);  // -kCap is the smallest value
    if (magnitude > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(magnitude);
}

int32_t MinutesFromText(const std::u16string& text) { return ParseDecimalInt32(text.substr(0, kMinutesTextUnits)); }

bool IdleTimeExpired(uint32_t nowTick, uint32_t lastInputTick, int32_t idleCloseMinutes) {
    if (idleCloseMinutes <= 0) return false;
    const uint32_t idle = nowTick - lastInputTick;
    return uint64_t{idle} > uint64_t(idleCloseMinutes) * 60000u;
}
