// The stored-name rule: which names kept in a container may become a file.
#include <gtest/gtest.h>

#include "rules/StoredName.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// A name kept in a container, and whether IsSafeStoredName must accept it.
struct NameCase {
    const char16_t* name;
    bool safe;
};

class StoredNameRule : public ::testing::TestWithParam<NameCase> {};

TEST_P(StoredNameRule, RefusesEveryNameThatIsNotOneOrdinaryFile) {
    EXPECT_EQ(IsSafeStoredName(GetParam().name), GetParam().safe) << Printable(GetParam().name);
}

// Accepted names include a leading dot, inner dots, device-like names with extra letters, accented
// letters and a full surrogate pair. Refused names include empty or all-dot names, separators, a
// drive colon, wildcards, quotes, control characters, a trailing dot or space, device names with
// or without an extension, direction marks and lone surrogates.
INSTANTIATE_TEST_SUITE_P(
    Names, StoredNameRule,
    ::testing::Values(
        NameCase{u"report.doc", true}, NameCase{u"a", true}, NameCase{u".profile", true}, NameCase{u"x..y", true},
        NameCase{u"CONSOLE.txt", true}, NameCase{u"COM0", true}, NameCase{u"LPT10.txt", true},
        NameCase{u"Caf\u00e9 \u00fcber.txt", true}, NameCase{u"", false}, NameCase{u".", false}, NameCase{u"..", false},
        NameCase{u"...", false}, NameCase{u"..\\x", false}, NameCase{u"../x", false}, NameCase{u"a\\b", false},
        NameCase{u"C:x", false}, NameCase{u"a*", false}, NameCase{u"a?", false}, NameCase{u"a\"b", false},
        NameCase{u"a<b", false}, NameCase{u"a>b", false}, NameCase{u"a|b", false}, NameCase{u"a\tb", false},
        NameCase{u"a\x1f", false}, NameCase{u"name.", false}, NameCase{u"name ", false}, NameCase{u"CON", false},
        NameCase{u"con.txt", false}, NameCase{u"Prn.tar.gz", false}, NameCase{u"aux", false},
        NameCase{u"NUL .txt", false}, NameCase{u"com1", false}, NameCase{u"COM9.log", false}, NameCase{u"lpt1", false},
        NameCase{u"LPT9.x", false}, NameCase{u"CONIN$", false}, NameCase{u"conout$.txt", false},
        NameCase{u"a\u200eb", false}, NameCase{u"a\u200f", false}, NameCase{u"\u202ereadme.txt", false},
        NameCase{u"a\u202ab", false}, NameCase{u"a\u2066b", false}, NameCase{u"a\u2069", false},
        NameCase{u"..\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\evil.bat", false},
        // Half a surrogate pair is no text: it has no UTF-8 form and becomes
        // another name (U+FFFD) on the way to a POSIX file system.
        NameCase{u"\U0001F600.txt", true}, NameCase{u"half\xD800.txt", false}, NameCase{u"half\xDC00.txt", false},
        NameCase{u"pair\xDC00\xD800.txt", false}, NameCase{u"end\xD83D", false}));

// A separator is added when the folder lacks one. A refused name returns false and leaves the
// output path as it was.
TEST(JoinStoredName, PutsASafeNameDirectlyInTheFolderAndNothingElse) {
    platform::Path out = u"untouched";
    EXPECT_TRUE(JoinStoredName(u"E:\\Docs\\", u"a.txt", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\a.txt");
    EXPECT_TRUE(JoinStoredName(u"E:\\Docs", u"a.txt", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\a.txt");
    out = u"untouched";
    EXPECT_FALSE(JoinStoredName(u"E:\\Docs\\", u"..\\a.txt", &out));
    EXPECT_FALSE(JoinStoredName(u"E:\\Docs\\", u"..", &out));
    EXPECT_EQ(Printable(out), "untouched");
}

}  // namespace
