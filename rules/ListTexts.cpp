/*
 * Turns directory entries into what the file list shows, and sizes its columns. A caller fills a
 * ListEntry and drops hidden names with IsHiddenListName. IdentifyListEntry then sets the display
 * name and encrypted mark through an optional probe, and ListColumnTexts gives the five column
 * texts, with dates from a supplied formatter or from the fixed one here. ListColumnWidths and
 * FittedColumnWidths both give Filename whatever width the other columns leave. FindListEntry and
 * IconCacheKey look up items and icons by name.
 */
#include "rules/ListTexts.h"

#include "engine/ContainerIo.h"

#include <algorithm>

#include "engine/Container.h"
#include "platform/Text.h"
#include "rules/LayoutRecord.h"

const std::array<ListColumnInfo, kListColumnCount> kListColumns = {{
    {u"Filename", 240, false},
    {u"Encrypted", 65, false},
    {u"Size", 80, true},
    {u"Last Modified", 140, false},
    {u"Attributes", 60, false},
}};

namespace {

constexpr char16_t kSeparators[] = u"\\/";
// The initial widths of Encrypted, Size and Last Modified (65 + 80 + 140 = 285) plus 50, the slack
// that makes ListColumnWidths equal FittedColumnWidths with a slack of 50.
constexpr int kFixedColumnsWidth = 335;
// Local file times count 100-nanosecond ticks.
constexpr uint64_t kTicksPerSecond = 10000000;

bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

std::u16string LastComponent(const platform::Path& path) {
    // Either separator ends the folder part, and a path with neither is its own last component.
    const size_t cut = path.find_last_of(kSeparators);
    return cut == platform::Path::npos ? path : path.substr(cut + 1);
}

std::u16string Decimal(uint64_t value) { return platform::FromUtf8(std::to_string(value)); }

std::u16string TwoDigits(unsigned value) {
    // Shows only the last two decimal digits, with a leading zero, so 7 gives "07".
    return std::u16string{static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10)};
}

// Days since 1601-01-01 to a proleptic Gregorian date.
void CivilFromDays(uint64_t days, unsigned* year, unsigned* month, unsigned* day) {
    // 1601 starts a 400-year cycle of 146097 days.
    unsigned y = 1601 + static_cast<unsigned>(days / 146097) * 400;
    days %= 146097;
    const auto isLeap = [](unsigned yr) { return (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0; };
    // Steps over whole years, at most 400 within the cycle: day 366 after the start of 1601 is
    // past that year's 365 days, giving 1602 with 1 day left, that is January 2.
    for (;;) {
        const unsigned length = isLeap(y) ? 366 : 365;
        if (days < length) break;
        days -= length;
        ++y;
    }
    static const unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned m = 0;
    for (; m < 12; ++m) {
        // February gains a day when the year found above is a leap year; day 0 stops both loops at
        // once and gives 1601-01-01.
        const unsigned length = kMonthDays[m] + (m == 1 && isLeap(y) ? 1 : 0);
        if (days < length) break;
        days -= length;
    }
    *year = y;
    *month = m + 1;
    *day = static_cast<unsigned>(days) + 1;
}

}  // namespace

std::array<int, kListColumnCount> ListColumnWidths(int clientWidth, bool showAttributes) {
    std::array<int, kListColumnCount> widths{};
    // Starts at 1 because Filename is worked out last from what remains.
    for (int column = 1; column < kListColumnCount; ++column) widths[column] = kListColumns[column].initialWidth;
    widths[kColumnAttributes] = showAttributes ? kListColumns[kColumnAttributes].initialWidth : 0;
    // A narrow window would otherwise hand the control a negative width, which
    // it reads as an enormous one.
    widths[kColumnName] = std::max(0, clientWidth - kFixedColumnsWidth - widths[kColumnAttributes]);
    // For example, a client width of 800 with attributes shown gives 800 - 335 - 60 = 405 for
    // Filename.
    return widths;
}

std::array<int, kListColumnCount> FittedColumnWidths(int clientWidth, bool showAttributes,
                                                     const std::array<int, kListColumnCount>& chosen,
                                                     const std::array<int, kListColumnCount>& least, int slack) {
    std::array<int, kListColumnCount> widths{};
    // Adds the slack and each other column's final width to find what is left for Filename.
    int others = slack;
    for (int column = 1; column < kListColumnCount; ++column) {
        widths[column] = std::max(chosen[column], least[column]);
        // Hiding wins over both the chosen and the least width.
        if (column == kColumnAttributes && !showAttributes) widths[column] = 0;
        others += widths[column];
    }
    // With the initial widths and a slack of 50, the others come to 50 + 65 + 80 + 140 + 60 = 395,
    // so a client width of 700 gives Filename 305 unless its least width is larger.
    widths[kColumnName] = std::max({0, least[kColumnName], clientWidth - others});
    return widths;
}

bool IsHiddenListName(const std::u16string& name) {
    // The drive's layout file and its staging copy, named for themselves so
    // that they stay hidden whatever becomes of the rule for program names.
    if (name == kLayoutFileName || name == kLayoutTempFileName) return true;
    // "utorun.inf" leaves the first letter free, so "Autorun.inf" and "autorun.inf" both match,
    // and any name starting with '.' is hidden as well.
    return Contains(name, u"Vaultkeep") || Contains(name, u"utorun.inf") || (!name.empty() && name[0] == u'.') ||
           IsStagingName(name);
}

bool MayBeContainer(uint64_t size) { return IsContainerSize(size); }

void IdentifyListEntry(ListEntry* entry, const ContainerProbe& probe) {
    std::u16string storedName;
    // Folders and files of a size no container can have are never probed, and an empty probe
    // leaves every entry unencrypted.
    if (!entry->isFolder && MayBeContainer(entry->size) && probe && probe(entry->path, &storedName)) {
        // The stored name replaces the file name, so lookups by name, such as FindListEntry, match
        // it.
        entry->displayName = storedName;
        entry->isEncrypted = true;
        return;
    }
    entry->displayName = LastComponent(entry->path);
    entry->isEncrypted = false;
}

std::u16string EncryptedText(bool isEncrypted) { return isEncrypted ? u"Yes" : u""; }

std::u16string SizeText(bool isFolder, uint64_t size) {
    if (isFolder) return u"Folder";
    // Whole KiB rounded down, with a floor of 1: 0 and 500 bytes both show "1  KB", 2047 shows 1
    // and 2048 shows 2.
    return Decimal(std::max<uint64_t>(size / 1024, 1)) + u"  KB";
}

std::u16string AttributesText(uint32_t attributes) {
    // Fixed places keep the column lined up, and a flag other than these four shows nothing.
    std::u16string text(4, u' ');
    if (attributes & platform::kAttrArchive) text[0] = u'A';
    if (attributes & platform::kAttrReadOnly) text[1] = u'R';
    if (attributes & platform::kAttrHidden) text[2] = u'H';
    if (attributes & platform::kAttrSystem) text[3] = u'S';
    return text;
}

DateTimeTexts FixedDateTimeTexts(uint64_t localFileTime) {
    const uint64_t seconds = localFileTime / kTicksPerSecond;
    unsigned year = 0, month = 0, day = 0;
    // For example, a second of the day of 50829 gives 14:07:09 (50829 / 3600 = 14, 50829 / 60 % 60
    // = 7, 50829 % 60 = 9); the year is not padded.
    CivilFromDays(seconds / 86400, &year, &month, &day);
    const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
    DateTimeTexts texts;
    texts.date = Decimal(year) + u"-" + TwoDigits(month) + u"-" + TwoDigits(day);
    texts.time =
        TwoDigits(secondOfDay / 3600) + u":" + TwoDigits(secondOfDay / 60 % 60) + u":" + TwoDigits(secondOfDay % 60);
    return texts;
}

std::u16string ModifiedText(const DateTimeTexts& texts) {
    return platform::Truncated(texts.date + u"   " + texts.time, kModifiedTextUnits);
}

std::array<std::u16string, kListColumnCount> ListColumnTexts(const ListEntry& entry,
                                                             const DateTimeFormatter& formatter) {
    std::array<std::u16string, kListColumnCount> texts;
    texts[kColumnName] = entry.displayName;
    texts[kColumnEncrypted] = EncryptedText(entry.isEncrypted);
    texts[kColumnSize] = SizeText(entry.isFolder, entry.size);
    // Folders return here, so their Last Modified and Attributes texts stay empty.
    if (entry.isFolder) return texts;
    // An empty formatter falls back to the fixed texts.
    texts[kColumnModified] = ModifiedText(formatter ? formatter(entry.modified) : FixedDateTimeTexts(entry.modified));
    texts[kColumnAttributes] = AttributesText(entry.attributes);
    return texts;
}

int FindListEntry(const std::vector<ListEntry>& entries, const platform::Path& currentFolder,
                  const platform::Path& path, bool acceptEncrypted) {
    const size_t cut = path.find_last_of(kSeparators);
    // A path with no separator cannot lie in any folder.
    if (cut == platform::Path::npos) return -1;
    platform::Path folder = currentFolder;
    // One trailing separator is dropped, so that "E:\Docs\" can equal the part of "E:\Docs\a.txt"
    // before its last separator.
    if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    // This comparison is exact and case-sensitive, and a folder of another length fails.
    if (path.compare(0, cut, folder) != 0) return -1;
    const std::u16string name = platform::UpperCase(path.substr(cut + 1));
    // When names repeat, the first matching item wins.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isEncrypted && !acceptEncrypted) continue;
        if (platform::UpperCase(entries[i].displayName) == name) return static_cast<int>(i);
    }
    return -1;
}

uint32_t IconCacheKey(const std::u16string& fileName) {
    const size_t n = fileName.size();
    if (n <= 3) return 0;
    const uint32_t c1 = fileName[n - 1], c2 = fileName[n - 2], c3 = fileName[n - 3];
    // For units below 256, the last unit lands in the top byte, the one before it in the next, the
    // third-last below that, and the low byte stays zero.
    return ((((c1 << 8) + c2) << 8) + c3) << 8;
}
