#include <array>
#include <cstdint>

#include "platform/FileSystem.h"

namespace platform {
namespace {

struct UpperRun {
    char16_t first;
    char16_t last;
    uint8_t step;
    int32_t delta;
};

#include "platform/UpperCaseTable.inc"

// Every unit's upper case, built once: the tree upper-cases paths thousands
// of times in a rescan.
const std::array<char16_t, 0x10000>& UpperTable() {
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> units{};
        for (uint32_t unit = 0; unit < units.size(); ++unit) units[unit] = static_cast<char16_t>(unit);
        for (const UpperRun& run : kUpperRuns)
            for (uint32_t unit = run.first; unit <= run.last; unit += run.step)
                units[unit] = static_cast<char16_t>(static_cast<int32_t>(unit) + run.delta);
        return units;
    }();
    return table;
}

}  // namespace

// One table for both builds: the C library's towupper follows the locale
// (ASCII only in the "C" locale), so the command line on Linux would hash
// "Été" other than the window does and miss the "Conflict" question.
std::u16string UpperCase(const std::u16string& text) {
    const std::array<char16_t, 0x10000>& table = UpperTable();
    std::u16string out(text);
    for (char16_t& unit : out) unit = table[unit];
    return out;
}

}  // namespace platform
