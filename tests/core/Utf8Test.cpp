// Names from a drive reach paths through UTF-8 on Linux: only well-formed
// text may decode, so that no byte sequence becomes a separator or a dot.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

// Each ill-formed byte becomes its own U+FFFD, whether it is part of an overlong form, an encoded
// surrogate, a value past U+10FFFF or a byte that can never lead. So no replacement can hide a
// slash or a dot. A sequence cut short at the end yields one U+FFFD.
TEST(Utf8Test, OnlyWellFormedTextDecodes) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ASCII", "a/b.txt", u"a/b.txt"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
        {"the highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"an overlong slash", "a\xC0\xAF..\xC0\xAF..\xC0\xAFvictim",
         u"a\uFFFD\uFFFD..\uFFFD\uFFFD..\uFFFD\uFFFDvictim"},
        {"an overlong dot in three bytes", "\xE0\x80\xAE", u"\uFFFD\uFFFD\uFFFD"},
        {"an overlong slash in four bytes", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"a sequence cut short", "a\xE2\x82", u"a\uFFFD"},
        {"a lead byte that never starts anything", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::FromUtf8(c.bytes), c.text) << c.what;
}

TEST(Utf8Test, WellFormedTextGoesBothWays) {
    const std::u16string text = u"Caf\u00E9 \u03C9 \U0001F600 \u20AC.txt";
    // The round trip through ToUtf8 must be exact, including a character that needs a surrogate
    // pair in UTF-16.
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
}

}  // namespace
