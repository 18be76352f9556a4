#include <gtest/gtest.h>

#include "rules/DeletePaths.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

TEST(DeletePaths, EntriesAreBuiltBesideThePatternsLastBackslash) {
    platform::Path out;
    ASSERT_TRUE(DeleteEntryPath(u"E:\\Docs", u"Docs", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs");
    ASSERT_TRUE(DeleteEntryPath(u"E:\\Docs\\*.*", u".git", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\.git");
    EXPECT_FALSE(DeleteEntryPath(u"Docs", u"Docs", &out)) << "a path without a backslash has no entries to name";
    ASSERT_TRUE(DeleteContentsPattern(u"E:\\Docs", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\*.*");
}

TEST(DeletePaths, PathsThatWouldBeCutAreRefusedNotShortened) {
    // A cut entry path names a sibling that shares its beginning.
    const platform::Path folder = u"E:\\" + std::u16string(250, u'f');
    platform::Path out = u"untouched";
    ASSERT_TRUE(DeleteEntryPath(folder + u"\\*.*", u"abcde", &out));
    EXPECT_EQ(out.size(), 259u);
    EXPECT_FALSE(DeleteEntryPath(folder + u"\\*.*", u"abcdef", &out));
    EXPECT_EQ(out.size(), 259u) << "nothing written on refusal";

    ASSERT_TRUE(DeleteContentsPattern(u"E:\\" + std::u16string(252, u'f'), &out));
    EXPECT_EQ(out.size(), 259u);
    EXPECT_FALSE(DeleteContentsPattern(u"E:\\" + std::u16string(253, u'f'), &out));
}

}  // namespace
