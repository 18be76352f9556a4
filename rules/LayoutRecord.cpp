/*
 * Turns a LayoutRecord into the drive's layout text and back, and rescales its pixel lengths from
 * one DPI to another. FormatLayout writes the signature line and then one key=value line for each
 * of dpi, window, tree, columns and sort. ParseLayout splits the text into lines, checks the
 * signature and hands each line to ParseLine, which checks the value's syntax and range before
 * storing it. Parsing fills a separate copy and hands it out only when every line passed and all
 * five keys appeared once, so a caller gets either a full record or the defaults. LayoutAtDpi
 * applies ScaleLength to each length the record holds.
 */
#include "rules/LayoutRecord.h"

#include <cstdlib>
#include <vector>

namespace {

// The first line of every record; ParseLayout refuses any text whose first line differs from it
// exactly.
constexpr char kSignature[] = "Vaultkeep layout 1";
constexpr int32_t kMinDpi = 48;
constexpr int32_t kMaxDpi = 960;
// Beyond any screen: a larger figure is damage, not a layout.
constexpr int32_t kMaxCoordinate = 65535;
constexpr int32_t kMaxLength = 16384;
constexpr int32_t kMinWindowSide = 100;
// The number of distinct keys ParseLine accepts (dpi, window, tree, columns, sort); ParseLayout
// requires each of them once.
constexpr size_t kKeyCount = 5;

// A decimal integer, optionally negative, with nothing else around it.
bool ParseInt(const std::string& text, int32_t low, int32_t high, int32_t* value) {
    // Seven characters allow at most seven digits, or a sign and six, so strtol cannot overflow a
    // long, and every range used here fits within that.
    if (text.empty() || text.size() > 7) return false;
    // A leading '-' is the only sign taken: "+5", " 5" and "5 " fail the digit check below, while
    // leading zeros as in "007" pass.
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // The loop above leaves only digits after an optional sign, so strtol consumes the whole text
    // and needs no end pointer.
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    // The target is written only on success, so a failed parse leaves it as it was.
    if (parsed < low || parsed > high) return false;
    *value = static_cast<int32_t>(parsed);
    return true;
}

// Succeeds only for exactly `count` comma-separated integers, each in [low, high]: "1,2,3,4" with
// count 4 gives four values, "1,2,,4" fails on the empty field, and "1,2,3,4,5" stops as soon as
// the fifth is pushed.
bool ParseList(const std::string& text, size_t count, int32_t low, int32_t high, std::vector<int32_t>* values) {
    values->clear();
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        int32_t value = 0;
        if (!ParseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), low, high,
                      &value))
            return false;
        values->push_back(value);
        if (values->size() > count) return false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Too few values, as "1,2,3" for a count of 4, fail here.
    return values->size() == count;
}

// Shared by FormatLayout and ParseDirection so that writing and reading use the same words; any
// value other than the two sorted ones is written as "unclicked".
const char* DirectionName(int32_t direction) {
    switch (direction) {
    case kSortDescending: return "descending";
    case kSortAscending: return "ascending";
    default: return "unclicked";
    }
}

// The whole text must equal one of the three names; any other text, including another letter case,
// is refused.
bool ParseDirection(const std::string& text, int32_t* direction) {
    for (int32_t candidate : {kSortUnclicked, kSortDescending, kSortAscending}) {
        if (text == DirectionName(candidate)) {
            *direction = candidate;
            return true;
        }
    }
    return false;
}

// Returns false for an unknown key or a value out of syntax or range. Some fields may be written
// before a later check fails, which does not matter because ParseLayout passes a scratch record
// that it drops on any failure.
bool ParseLine(const std::string& key, const std::string& value, LayoutRecord* record) {
    std::vector<int32_t> values;
    if (key == "dpi") return ParseInt(value, kMinDpi, kMaxDpi, &record->dpi);
    if (key == "window") {
        // "none" leaves hasWindow false, which is what FormatLayout writes for a record without a
        // window.
        if (value == "none") return true;
        const size_t space = value.find(' ');
        const std::string rect = value.substr(0, space);
        // Accepts "left,top,right,bottom" and optionally exactly " maximized" after it, e.g.
        // "10,20,810,620 maximized".
        if (!ParseList(rect, 4, -kMaxCoordinate, kMaxCoordinate, &values)) return false;
        // Each side must be at least 100 pixels, which also refuses a right edge left of the left
        // edge; the example gives 800 by 600.
        if (values[2] - values[0] < kMinWindowSide || values[3] - values[1] < kMinWindowSide) return false;
        // Anything after the rectangle other than exactly " maximized", such as two spaces or
        // another word, refuses the line.
        if (space != std::string::npos && value.substr(space) != " maximized") return false;
        record->hasWindow = true;
        record->left = values[0];
        record->top = values[1];
        record->right = values[2];
        record->bottom = values[3];
        record->maximized = space != std::string::npos;
        return true;
    }
    if (key == "tree") return ParseInt(value, 0, kMaxLength, &record->treeWidth);
    if (key == "columns") {
        if (!ParseList(value, kListColumnCount, 0, kMaxLength, &values)) return false;
        for (int column = 0; column < kListColumnCount; ++column) record->columnWidths[column] = values[column];
        return true;
    }
    // "column,direction", e.g. "0,descending"; the column must be a valid list column index.
    if (key == "sort") {
        const size_t comma = value.find(',');
        if (comma == std::string::npos) return false;
        return ParseInt(value.substr(0, comma), 0, kListColumnCount - 1, &record->sortColumn) &&
               ParseDirection(value.substr(comma + 1), &record->sortDirection);
    }
    // An unknown key fails the whole record rather than being skipped.
    return false;
}

}  // namespace

// Column widths come from kListColumns, because the array's own initializer leaves them zero.
LayoutRecord DefaultLayout() {
    LayoutRecord record;
    for (int column = 0; column < kListColumnCount; ++column)
        record.columnWidths[column] = kListColumns[column].initialWidth;
    return record;
}

// Plain string building rather than streams: streams would bring the C++
// locale machinery into the program and double its size on the stick.
std::string FormatLayout(const LayoutRecord& record) {
    using std::to_string;
    // Each value is written in the syntax ParseLine reads, so a record whose values pass its
    // checks parses back to itself.
    std::string out = std::string(kSignature) + "\n";
    out += "dpi=" + to_string(record.dpi) + "\n";
    out += "window=";
    if (record.hasWindow) {
        out += to_string(record.left) + ',' + to_string(record.top) + ',' + to_string(record.right) + ',' +
               to_string(record.bottom);
        if (record.maximized) out += " maximized";
    } else {
        out += "none";
    }
    out += "\n";
    out += "tree=" + to_string(record.treeWidth) + "\n";
    out += "columns=";
    for (int column = 0; column < kListColumnCount; ++column)
        out += (column ? "," : "") + to_string(record.columnWidths[column]);
    out += "\n";
    out += "sort=" + to_string(record.sortColumn) + ',' + DirectionName(record.sortDirection) + "\n";
    return out;
}

bool ParseLayout(const std::string& text, LayoutRecord* record) {
    *record = DefaultLayout();
    if (text.size() > kLayoutFileMaxBytes) return false;
    // A scratch record: it reaches `record` only after every check, so a failure partway leaves
    // the defaults set above.
    LayoutRecord parsed = DefaultLayout();
    std::vector<std::string> lines;
    // A final "\n" adds no empty last line, since the loop ends once start reaches the size.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.empty() || lines[0] != kSignature) return false;
    std::vector<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Drops the '\r' of a CRLF ending from each key line; blank lines are then skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return false;
        const std::string key = line.substr(0, equals);
        // A repeated key fails the record even when both of its values are valid.
        for (const std::string& earlier : seen)
            if (earlier == key) return false;
        seen.push_back(key);
        if (!ParseLine(key, line.substr(equals + 1), &parsed)) return false;
    }
    // A record cut short (a drive pulled mid-write, another version) is not ours.
    if (seen.size() != kKeyCount) return false;
    *record = parsed;
    return true;
}

// Rounds half away from zero. For example, 7 pixels from 96 to 144 DPI: 7 * 144 = 1008, plus 48 is
// 1056, divided by 96 is 11 (10.5 rounded up), and -7 gives -11 through the mirrored branch. A
// non-positive fromDpi returns the length unchanged instead of dividing by it.
int32_t ScaleLength(int32_t length, int32_t fromDpi, int32_t toDpi) {
    if (fromDpi <= 0 || fromDpi == toDpi) return length;
    const int64_t scaled = static_cast<int64_t>(length) * toDpi;
    const int64_t half = fromDpi / 2;
    return static_cast<int32_t>(scaled >= 0 ? (scaled + half) / fromDpi : (scaled - half) / fromDpi);
}

LayoutRecord LayoutAtDpi(const LayoutRecord& record, int32_t dpi) {
    LayoutRecord scaled = record;
    scaled.dpi = dpi;
    scaled.treeWidth = ScaleLength(record.treeWidth, record.dpi, dpi);
    for (int32_t& width : scaled.columnWidths) width = ScaleLength(width, record.dpi, dpi);
    // The position stays and only the size scales: left 100 and right 900, from 96 to 144 DPI,
    // gives a right edge of 100 + 1200 = 1300.
    scaled.right = record.left + ScaleLength(record.right - record.left, record.dpi, dpi);
    scaled.bottom = record.top + ScaleLength(record.bottom - record.top, record.dpi, dpi);
    return scaled;
}
