/*
 * Checks the path rules for deleting. An entry's path is the pattern up to its last backslash,
 * followed by the entry's name. A folder's contents pattern adds "\*.*" to the folder. Entries are
 * sorted into files, folders and links by their attribute word. A path longer than 259 characters
 * is refused, and the output is left as it was.
 */
#include <gtest/gtest.h>

#include "rules/DeletePaths.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

TEST(DeletePaths, EntriesAreBuiltBesideThePatternsLastBackslash) {
    platform::Path out;
    // This call has no wildcard: the part after the last backslash, "Docs", is replaced by "Docs",
    // so the same path comes back.
    ASSERT_TRUE(DeleteEntryPath(u"E:\\Docs", u"Docs", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs");
    ASSERT_TRUE(DeleteEntryPath(u"E:\\Docs\\*.*", u".git", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\.git");
    EXPECT_FALSE(DeleteEntryPath(u"Docs", u"Docs", &out)) << "a path without a backslash has no entries to name";
    ASSERT_TRUE(DeleteContentsPattern(u"E:\\Docs", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\*.*");
}

// A link or junction inside a deleted folder is removed as a link: walking
// into it would delete its target, which lies outside what was chosen.
TEST(DeletePaths, LinksAreRemovedThemselvesNeverWalked) {
    struct Case {
        const char* entry;
        uint32_t attributes;
        DeleteKind kind;
    };
    const Case cases[] = {
        {"file", 0x20, DeleteKind::kFile},
        {"read-only file", 0x01, DeleteKind::kFile},
        {"folder", 0x10, DeleteKind::kFolder},
        {"hidden read-only folder", 0x13, DeleteKind::kFolder},
        {"junction or folder link", 0x410, DeleteKind::kLink},
        {"hidden system junction", 0x416, DeleteKind::kLink},
        {"file link", 0x420, DeleteKind::kLink},
    };
    // The link cases add one bit to the file and folder words used above. With that bit set the
    // answer is kLink, whatever else is set.
    for (const Case& c : cases) EXPECT_EQ(DeleteKindOf(c.attributes), c.kind) << c.entry;
}

TEST(DeletePaths, PathsThatWouldBeCutAreRefusedNotShortened) {
    // A cut entry path names a sibling that shares its beginning.
    const platform::Path folder = u"E:\\" + std::u16string(250, u'f');
    platform::Path out = u"untouched";
    // "E:\" plus 250 characters is 253. A backslash and "abcde" make 259, the longest accepted,
    // and "abcdef" would make 260.
    ASSERT_TRUE(DeleteEntryPath(folder + u"\\*.*", u"abcde", &out));
    EXPECT_EQ(out.size(), 259u);
    EXPECT_FALSE(DeleteEntryPath(folder + u"\\*.*", u"abcdef", &out));
    EXPECT_EQ(out.size(), 259u) << "nothing written on refusal";

    // 3 + 252 + 4 for "\*.*" is 259 and is accepted. With 253 characters the total would be 260,
    // which is refused.
    ASSERT_TRUE(DeleteContentsPattern(u"E:\\" + std::u16string(252, u'f'), &out));
    EXPECT_EQ(out.size(), 259u);
    EXPECT_FALSE(DeleteContentsPattern(u"E:\\" + std::u16string(253, u'f'), &out));
}

}  // namespace
