/*
 * Tests the path rules behind a folder tree of TreeNode items: comparing tree paths, finding and
 * rebasing items, building enumeration patterns and current-folder strings within fixed unit
 * limits, ordering siblings, sweeping stale subtrees, pacing list refreshes and wording the rename
 * status. SampleTree builds a small drive tree through AddChildSorted, and AllPaths flattens a
 * tree in pre-order so a whole tree can be compared as one vector. Several cases check that a path
 * too long for its limit is refused, with the output left as it was, rather than cut short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "rules/TreePaths.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

using platform::Path;

// Makes a childless node whose label is the path's last component, so E:\Photos gets the label
// "Photos".
TreeNode Node(const Path& path) {
    TreeNode node;
    node.path = path;
    node.label = LastComponent(path);
    return node;
}

// E:\ { Docs { Old }, Photos { 2009 { Summer } }, ab, abc }
TreeNode SampleTree() {
    // Each reference returned by AddChildSorted is used only before its parent gets another child,
    // because a later insert may move siblings.
    TreeNode root = Node(u"E:\\");
    TreeNode& docs = AddChildSorted(root, Node(u"E:\\Docs"));
    AddChildSorted(docs, Node(u"E:\\Docs\\Old"));
    TreeNode& photos = AddChildSorted(root, Node(u"E:\\Photos"));
    TreeNode& year = AddChildSorted(photos, Node(u"E:\\Photos\\2009"));
    AddChildSorted(year, Node(u"E:\\Photos\\2009\\Summer"));
    AddChildSorted(root, Node(u"E:\\ab"));
    AddChildSorted(root, Node(u"E:\\abc"));
    return root;
}

// Pre-order: the node's own path, then each child's subtree in children order, so an expected
// vector also fixes sibling order.
std::vector<Path> AllPaths(const TreeNode& node) {
    std::vector<Path> out{node.path};
    for (const TreeNode& child : node.children) {
        const std::vector<Path> below = AllPaths(child);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

TEST(SameTreePathTest, CaseAndOneTrailingSeparator) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool same;
    };
    // Two paths match when they differ only in case or in one trailing separator. Two trailing
    // separators, a drive letter without its root separator, and an empty path never match.
    const Case cases[] = {
        {u"E:\\Photos", u"E:\\Photos", true},
        {u"E:\\Photos\\", u"E:\\Photos", true},
        {u"e:\\photos", u"E:\\Photos", true},
        {u"E:\\Photos\\\\", u"E:\\Photos", false},
        {u"E:\\Photo", u"E:\\Photos", false},
        {u"E:\\Photos\\2009", u"E:\\Photos", false},
        {u"E:\\", u"E:\\", true},
        {u"e:\\", u"E:\\", true},
        {u"E:", u"E:\\", false},
        {u"F:\\", u"E:\\", false},
        {u"", u"E:\\", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameTreePath(c.a, c.b), c.same) << Printable(c.a) << " vs " << Printable(c.b);
        // Each pair is also checked reversed, because the rule must not depend on argument order.
        EXPECT_EQ(SameTreePath(c.b, c.a), c.same) << Printable(c.b) << " vs " << Printable(c.a);
    }
}

TEST(FindItemByPathTest, FindsFoldersTheWayCallersNameThem) {
    TreeNode root = SampleTree();
    struct Case {
        const char16_t* searched;
        const char16_t* found;  // nullptr: none
    };
    // Lookup accepts a trailing separator and any case, and it matches whole components only.
    // E:\Photo finds nothing, and E:\AB finds E:\ab, not E:\abc.
    const Case cases[] = {
        {u"E:\\Photos\\", u"E:\\Photos"},
        {u"e:\\photos", u"E:\\Photos"},
        {u"E:\\", u"E:\\"},
        {u"E:\\Photos\\2009\\Summer\\", u"E:\\Photos\\2009\\Summer"},
        {u"E:\\AB", u"E:\\ab"},
        {u"E:\\abc\\", u"E:\\abc"},
        {u"E:\\Photo", nullptr},
        {u"E:\\Summer", nullptr},
        {u"E:", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.searched));
        const TreeNode* found = FindItemByPath(root, c.searched);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(Printable(found->path), Printable(c.found));
        }
    }
    TreeNode* photos = FindItemByPath(root, u"E:\\Photos");
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(FindItemByPath(*photos, u"E:\\Docs"), nullptr) << "only at or below the start";
}

TEST(RebaseItemPathsTest, RewritesTheItemAndEveryDescendant) {
    TreeNode root = SampleTree();
    TreeNode* photos = FindItemByPath(root, u"E:\\Photos");
    ASSERT_NE(photos, nullptr);
    // Renaming Photos rewrites its own path and label and the path prefix of every descendant.
    ASSERT_TRUE(RebaseItemPaths(*photos, u"E:\\Pictures"));
    // Re-sorts as a caller would after a rename. The expected order ab, abc, Docs, Pictures shows
    // that siblings compare without regard to case.
    SortChildren(root);

    const std::vector<Path> expected = {u"E:\\",
                                        u"E:\\ab",
                                        u"E:\\abc",
                                        u"E:\\Docs",
                                        u"E:\\Docs\\Old",
                                        u"E:\\Pictures",
                                        u"E:\\Pictures\\2009",
                                        u"E:\\Pictures\\2009\\Summer"};
    EXPECT_EQ(AllPaths(root), expected);
    const TreeNode* pictures = FindItemByPath(root, u"E:\\Pictures");
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(Printable(pictures->label), "Pictures");
    EXPECT_EQ(Printable(pictures->children[0].label), "2009");
}

TEST(RebaseItemPathsTest, RenamingAFolderLeavesItsNamesakePrefixAlone) {
    TreeNode root = SampleTree();
    TreeNode* ab = FindItemByPath(root, u"E:\\ab");
    ASSERT_NE(ab, nullptr);
    AddChildSorted(*ab, Node(u"E:\\ab\\c"));
    // The node is found again because adding a child may have moved the item that the earlier
    // pointer named.
    ab = FindItemByPath(root, u"E:\\ab");
    ASSERT_TRUE(RebaseItemPaths(*ab, u"E:\\xy"));
    EXPECT_NE(FindItemByPath(root, u"E:\\xy\\c"), nullptr);
    EXPECT_NE(FindItemByPath(root, u"E:\\abc"), nullptr);
    EXPECT_EQ(FindItemByPath(root, u"E:\\ab"), nullptr);
}

TEST(RebaseItemPathsTest, FailsWhenADescendantPathWouldNotFit) {
    TreeNode root = Node(u"E:\\");
    const Path deep = u"E:\\A\\" + std::u16string(kTreePathUnits - 5, u'x');
    ASSERT_EQ(deep.size(), kTreePathUnits);
    TreeNode& a = AddChildSorted(root, Node(u"E:\\A"));
    AddChildSorted(a, Node(deep));
    EXPECT_FALSE(RebaseItemPaths(root.children[0], u"E:\\AB"));
    EXPECT_TRUE(RebaseItemPaths(root.children[0], u"E:\\B"));
    EXPECT_EQ(root.children[0].children[0].path.size(), kTreePathUnits);
}

TEST(RebasePathTest, AtOrBelowTheOldBaseOnly) {
    struct Case {
        const char16_t* path;
        const char16_t* oldBase;
        const char16_t* newBase;
        const char16_t* result;  // nullptr: not below
    };
    const Case cases[] = {
        {u"C:\\ab", u"C:\\ab", u"C:\\xy", u"C:\\xy"},
        {u"C:\\ab\\", u"C:\\ab", u"C:\\xy", u"C:\\xy\\"},
        {u"C:\\ab\\f.txt", u"C:\\ab", u"C:\\xy", u"C:\\xy\\f.txt"},
        {u"C:\\AB\\Sub\\f.txt", u"C:\\ab\\", u"C:\\xy", u"C:\\xy\\Sub\\f.txt"},
        {u"C:\\abc", u"C:\\ab", u"C:\\xy", nullptr},
        {u"C:\\abc\\f.txt", u"C:\\ab", u"C:\\xy", nullptr},
        {u"C:\\a", u"C:\\ab", u"C:\\xy", nullptr},
        {u"D:\\ab\\f", u"C:\\ab", u"C:\\xy", nullptr},
        {u"C:\\ab\\f", u"C:\\", u"D:\\", u"D:\\ab\\f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.path));
        // Preset so each case can show that a path not under the base leaves out untouched.
        Path out = u"untouched";
        const bool below = RebasePath(c.path, c.oldBase, c.newBase, &out);
        EXPECT_EQ(below, c.result != nullptr);
        EXPECT_EQ(Printable(out), c.result ? Printable(c.result) : "untouched");
    }
}

TEST(IsInCurrentFolderTest, FolderPartEqualsTheCurrentFolderExactly) {
    struct Case {
        const char16_t* path;
        const char16_t* current;
        bool inside;
    };
    // Inside means the folder part up to the last separator equals current exactly, and here case
    // counts. A subfolder is itself an entry of the folder, a deeper file is not, and a bare name
    // has no folder part.
    const Case cases[] = {
        {u"E:\\Docs\\a.txt", u"E:\\Docs\\", true},
        {u"E:\\Docs\\Sub", u"E:\\Docs\\", true},
        {u"E:\\a.txt", u"E:\\", true},
        {u"E:\\Docs\\Sub\\a.txt", u"E:\\Docs\\", false},
        {u"E:\\Docs", u"E:\\Docs\\", false},
        {u"e:\\docs\\a.txt", u"E:\\Docs\\", false},
        {u"E:\\Docsx\\a.txt", u"E:\\Docs\\", false},
        {u"a.txt", u"E:\\", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInCurrentFolder(c.path, c.current), c.inside)
            << Printable(c.path) << " in " << Printable(c.current);
    }
}

TEST(IsInCurrentFolderTest, ALongerFolderWithTheSameStartIsAnotherFolder) {
    // Cut to the length of a current folder, the sub-folder's part would read as it.
    const Path current = u"E:\\" + std::u16string(kFolderPathUnits - 6, u'a') + u"\\b\\";
    ASSERT_EQ(current.size(), kFolderPathUnits);
    EXPECT_FALSE(IsInCurrentFolder(current + u"d\\f.txt", current));
    EXPECT_TRUE(IsInCurrentFolder(current + u"f.txt", current));
}

TEST(DirectoryEntryTest, DotNamesAreSkippedTheDeleteWalkSkipsOnlySelfAndParent) {
    struct Case {
        const char16_t* name;
        bool skipped;
        bool selfOrParent;
    };
    // Every name that starts with a dot is skipped when listing, but the delete walk passes over
    // only . and .. themselves. An empty name is neither.
    const Case cases[] = {
        {u".", true, true},     {u"..", true, true},       {u".config", true, false}, {u"...", true, false},
        {u"a.b", false, false}, {u"Photos", false, false}, {u"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSkippedDirectoryEntry(c.name), c.skipped) << Printable(c.name);
        EXPECT_EQ(IsSelfOrParentEntry(c.name), c.selfOrParent) << Printable(c.name);
    }
}

TEST(FolderPathLimitsTest, PatternsAndCurrentFoldersAreWholeOrRefused) {
    Path out = u"untouched";
    EXPECT_TRUE(EnumerationPattern(u"E:\\", &out));
    EXPECT_EQ(Printable(out), "E:\\*");
    EXPECT_TRUE(EnumerationPattern(u"E:\\Docs", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\*");
    EXPECT_TRUE(EnumerationPattern(u"E:\\Docs\\", &out));
    EXPECT_EQ(Printable(out), "E:\\Docs\\*");

    const Path fits = u"E:\\" + std::u16string(kFolderPathUnits - 5, u'a') + u"\\";
    EXPECT_TRUE(EnumerationPattern(fits, &out));
    EXPECT_EQ(out.size(), kFolderPathUnits);
    out = u"untouched";
    EXPECT_FALSE(EnumerationPattern(fits.substr(0, fits.size() - 1) + u"b\\", &out));
    EXPECT_EQ(Printable(out), "untouched") << "a cut pattern would list another folder";

    EXPECT_TRUE(CurrentFolderFor(u"E:\\Photos", &out));
    EXPECT_EQ(Printable(out), "E:\\Photos\\");
    EXPECT_TRUE(CurrentFolderFor(u"E:\\", &out));
    EXPECT_EQ(Printable(out), "E:\\");
    // longest is 3 + (limit - 4) = limit - 1 units, so the separator CurrentFolderFor appends
    // fills it exactly. One more character is refused.
    const Path longest = u"E:\\" + std::u16string(kFolderPathUnits - 4, u'a');
    EXPECT_TRUE(CurrentFolderFor(longest, &out));
    EXPECT_EQ(out.size(), kFolderPathUnits);
    out = u"untouched";
    EXPECT_FALSE(CurrentFolderFor(longest + u"b", &out));
    EXPECT_EQ(Printable(out), "untouched");
}

TEST(JoinTreePathTest, OneSeparatorAndNoCut) {
    Path out;
    // A separator is added only when the base lacks one at its end, and its style follows the
    // base.
    EXPECT_TRUE(JoinTreePath(u"E:\\", u"A", kTreePathUnits, &out));
    EXPECT_EQ(Printable(out), "E:\\A");
    EXPECT_TRUE(JoinTreePath(u"E:\\A", u"B", kTreePathUnits, &out));
    EXPECT_EQ(Printable(out), "E:\\A\\B");
    EXPECT_TRUE(JoinTreePath(u"/media/stick/", u"B", kTreePathUnits, &out));
    EXPECT_EQ(Printable(out), "/media/stick/B") << "the path's own separator";
    // With a limit of 7, E:\A\BC is 7 units and fits. E:\A\BCD would be 8, so it is refused and
    // out is left as it was.
    EXPECT_TRUE(JoinTreePath(u"E:\\A", u"BC", 7, &out));
    out = u"untouched";
    EXPECT_FALSE(JoinTreePath(u"E:\\A", u"BCD", 7, &out));
    EXPECT_EQ(Printable(out), "untouched");
}

TEST(TreeOrderTest, SiblingsSortedWhateverTheInsertionOrder) {
    // Both insertion orders must give the same order without regard to case. Alpha comes before
    // alpha2 because it is a prefix of it.
    const std::vector<const char16_t*> orders[] = {
        {u"E:\\beta", u"E:\\Alpha", u"E:\\gamma", u"E:\\alpha2"},
        {u"E:\\gamma", u"E:\\alpha2", u"E:\\beta", u"E:\\Alpha"},
    };
    for (const auto& order : orders) {
        TreeNode root = Node(u"E:\\");
        for (const char16_t* path : order) AddChildSorted(root, Node(path));
        std::string labels;
        for (const TreeNode& child : root.children) labels += Printable(child.label) + " ";
        EXPECT_EQ(labels, "Alpha alpha2 beta gamma ");
    }
}

TEST(SweepStaleItemsTest, RemovesEachStaleSubtreeOnceAndKeepsTheStart) {
    TreeNode root = SampleTree();
    const std::set<Path> stale = {u"E:\\", u"E:\\Photos", u"E:\\Photos\\2009\\Summer", u"E:\\abc"};
    std::vector<Path> removed;
    SweepStaleItems(
        root, [&stale](const TreeNode& node) { return stale.count(node.path) != 0; }, &removed);

    const std::vector<Path> left = {u"E:\\", u"E:\\ab", u"E:\\Docs", u"E:\\Docs\\Old"};
    std::vector<Path> remaining = AllPaths(root);
    EXPECT_EQ(remaining, left);
    // Sorted so the check does not depend on the order in which the sweep reports.
    std::sort(removed.begin(), removed.end());
    const std::vector<Path> expectedRemoved = {u"E:\\Photos", u"E:\\Photos\\2009", u"E:\\Photos\\2009\\Summer",
                                               u"E:\\abc"};
    EXPECT_EQ(removed, expectedRemoved) << "each removed item once, descendants included";
}

TEST(ListRefreshDelayTest, EveryTenthChangeRefreshesAtOnce) {
    uint32_t counter = 0;
    std::vector<uint32_t> delays;
    // Each call advances the counter. Calls 10 and 20, as multiples of ten, get 20 ms, and every
    // other call gets 1000 ms.
    for (int i = 0; i < 20; ++i) delays.push_back(NextListRefreshDelayMs(&counter));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(delays[i], (i == 9 || i == 19) ? 20u : 1000u) << "call " << i + 1;
    }
    counter = 0xFFFFFFFFu;
    EXPECT_EQ(NextListRefreshDelayMs(&counter), 20u) << "wraps to 0, a multiple of ten";
}

TEST(RenameStatusTextTest, OldPathThenNewPathBounded) {
    EXPECT_EQ(Printable(RenameStatusText(u"E:\\Old", u"E:\\New")), "Renamed E:\\Old toE:\\New");
    const std::u16string text =
        RenameStatusText(u"E:\\" + std::u16string(200, u'o'), u"E:\\" + std::u16string(200, u'n'));
    EXPECT_EQ(text.size(), kStatusTextUnits - 1);
    EXPECT_EQ(text.substr(0, 11), u"Renamed E:\\");
}

}  // namespace
