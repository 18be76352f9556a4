// File names are compared and hashed upper-cased: the window and the command
// line must agree on every unit, or the same file gets two scrambled names.
#include <gtest/gtest.h>

#include <string>

#include "engine/ScrambledName.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(UpperCaseTest, BeyondAsciiAsWindowsDoesIt) {
    const struct {
        const char* what;
        std::u16string text;
        std::u16string upper;
    } cases[] = {
        {"Latin and Greek", u"\u00C9t\u00E9 \u03C9.txt", u"\u00C9T\u00C9 \u03A9.TXT"},
        {"Cyrillic", u"\u043F\u0440\u0438\u0432\u0435\u0442", u"\u041F\u0420\u0418\u0412\u0415\u0422"},
        {"a letter with a subscript keeps it", u"\u1F80", u"\u1F88"},
        {"a lower-case pair becomes the capital pair", u"\u01C6", u"\u01C4"},
        // Letters whose capital lower-cases to another letter stay as they are.
        {"micro sign", u"\u00B5", u"\u00B5"},
        {"dotless i", u"\u0131", u"\u0131"},
        {"long s", u"\u017F", u"\u017F"},
        {"title-case pair", u"\u01C5", u"\u01C5"},
        {"sharp s", u"\u00DF", u"\u00DF"},
        {"a pair of surrogates", u"\U0001F600a", u"\U0001F600A"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::UpperCase(c.text), c.upper) << c.what;
}

TEST(UpperCaseTest, ANameInAnyCaseHasOneScrambledName) {
    EXPECT_EQ(ScrambledFileName(u"\u00C9t\u00E9 \u03C9.txt"), ScrambledFileName(u"\u00C9T\u00C9 \u03A9.TXT"));
}

#ifdef _WIN32
TEST(UpperCaseTest, EveryUnitAsTheSystemUpperCasesIt) {
    int differing = 0;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        wchar_t system = static_cast<wchar_t>(unit);
        CharUpperBuffW(&system, 1);
        const std::u16string ours = platform::UpperCase(std::u16string(1, static_cast<char16_t>(unit)));
        if (ours[0] != static_cast<char16_t>(system) && ++differing <= 10)
            ADD_FAILURE() << "U+" << std::hex << unit << ": system U+" << static_cast<uint32_t>(system) << ", ours U+"
                          << static_cast<uint32_t>(ours[0]);
    }
    EXPECT_EQ(differing, 0);
}
#endif

}  // namespace
