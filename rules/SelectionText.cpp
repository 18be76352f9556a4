/*
 * Builds the file list's status-bar summary: a count of items, and when any are selected, how many
 * are and, if files are among them, their total size. ByteSizeText picks the largest unit in which
 * the whole part stays below 1024, stopping at TB.
 */
#include "rules/SelectionText.h"

namespace {

std::u16string Number(uint64_t value) {
    // Digits are ASCII, so each char widens unchanged into a char16_t.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Singular only for exactly 1, so 0 reads "0 items".
std::u16string Counted(uint64_t count, const char16_t* one, const char16_t* many) {
    return Number(count) + u" " + (count == 1 ? one : many);
}

}  // namespace

std::u16string ByteSizeText(uint64_t bytes) {
    constexpr const char16_t* kUnits[] = {u"KB", u"MB", u"GB", u"TB"};
    if (bytes < 1024) return Counted(bytes, u"byte", u"bytes");
    uint64_t unit = 1024;
    size_t which = 0;
    uint64_t whole = 0;
    uint64_t tenths = 0;
    while (true) {
        // Tenths, rounded to the nearest; from the whole and the rest so that
        // sizes near 2^64 do not overflow.
        whole = bytes / unit;
        // 1536 bytes: whole 1, rest 512, tenths (5120 + 512) / 1024 = 5, so "1.5 KB". The rest
        // stays below 2^40, so times ten cannot overflow.
        tenths = ((bytes % unit) * 10 + unit / 2) / unit;
        if (tenths == 10) {
            ++whole;
            tenths = 0;
        }
        // 1023.96 KB reads as 1.0 MB, not 1024.0 KB.
        if (whole < 1024 || which + 1 == sizeof kUnits / sizeof kUnits[0]) break;
        unit *= 1024;
        ++which;
    }
    return Number(whole) + u"." + Number(tenths) + u" " + kUnits[which];
}

std::u16string ListSummaryText(size_t items, size_t selected, size_t selectedFiles, uint64_t selectedBytes) {
    std::u16string text = Counted(items, u"item", u"items");
    // With nothing selected the summary is the bare count, for example "12 items".
    if (selected == 0) return text;
    text += u", " + Number(selected) + u" selected";
    if (selectedFiles > 0) text += u" (" + ByteSizeText(selectedBytes) + u")";
    return text;
}
