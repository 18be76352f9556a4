// Cut, Copy and Paste through the system clipboard in the real main window:
// what the clipboard holds is read back as another program reads it, and a
// clipboard written by another program is pasted.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "commands/ClipboardCommands.h"
#include "tests/win32/ExplorerWindowFixture.h"
#include "tests/win32/OverwriteAnswers.h"

namespace {

using namespace explorertest;

// Registered once during static initialization. Any process that registers the same name gets the
// same format id, which is how the drop effect is read back the way another program would read it.
const UINT kDropEffectFormat = RegisterClipboardFormatW(L"Preferred DropEffect");

// Raw bytes of the two formats. An empty vector means the format was absent or unreadable.
struct ClipboardBytes {
    std::vector<uint8_t> fileList;
    std::vector<uint8_t> dropEffect;
};

// GlobalSize can exceed the size that was written, so callers compare only a prefix of these
// bytes.
std::vector<uint8_t> BlockBytes(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    if (!block) return bytes;
    const void* data = GlobalLock(block);
    if (!data) return bytes;
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// What any other program finds on the clipboard.
ClipboardBytes ReadClipboard() {
    // Opens the clipboard without an owner window, as a plain reader does. If another program
    // holds the clipboard, both vectors stay empty.
    ClipboardBytes bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    bytes.fileList = BlockBytes(GetClipboardData(CF_HDROP));
    bytes.dropEffect = BlockBytes(GetClipboardData(kDropEffectFormat));
    CloseClipboard();
    return bytes;
}

// The block a file-drop list of these paths must be: the 20-byte header, the
// wide paths each with its zero, one more zero.
std::vector<uint8_t> ExpectedFileList(const std::vector<std::u16string>& paths) {
    // The header is a DROPFILES: pFiles 20 at offset 0, zero pt and fNC, and fWide 1 at offset 16.
    // Each UTF-16 unit is appended low byte first. For example, u"C:\a" adds four units plus the
    // zero, 10 bytes, and the list ends with two more zero bytes.
    std::vector<uint8_t> bytes = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (std::u16string path : paths) {
        path += u'\0';
        for (char16_t unit : path) {
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Puts a file list on the clipboard as another program would: wide or ANSI
// names, with a drop effect or none (0).
void WriteForeignClipboard(const std::vector<std::u16string>& paths, bool wide, DWORD effect) {
    // Wide names take both bytes of each unit, while ANSI names keep only the low byte. The final
    // terminator has the width of one name character.
    std::vector<uint8_t> names;
    for (std::u16string path : paths) {
        path += u'\0';
        for (char16_t unit : path) {
            names.push_back(static_cast<uint8_t>(unit & 0xFF));
            if (wide) names.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    names.insert(names.end(), wide ? 2 : 1, 0);
    // The block is zero-filled, so only pFiles and fWide need setting; pt and fNC stay zero.
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    auto* header = static_cast<DROPFILES*>(GlobalLock(list));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = wide;
    std::memcpy(reinterpret_cast<uint8_t*>(header) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(list);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, list);
    // With effect 0, no drop-effect format is written at all, like a writer that offers none.
    if (effect) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        std::memcpy(GlobalLock(block), &effect, sizeof(DWORD));
        GlobalUnlock(block);
        SetClipboardData(kDropEffectFormat, block);
    }
    CloseClipboard();
}

class ClipboardTest : public ExplorerFolderTest {
protected:
    // The root gets two files, a folder holding one file, and an empty Target folder. Reread makes
    // the list show them before any selection.
    void SetUp() override {
        ExplorerFolderTest::SetUp();
        WriteAll(At(u"a.txt"), "alpha");
        WriteAll(At(u"b.txt"), "bravo");
        ASSERT_TRUE(MakeFolder(At(u"Album")));
        WriteAll(At(u"Album\\inside.txt"), "inside");
        ASSERT_TRUE(MakeFolder(At(u"Target")));
        Reread();
    }
};

// effect is the low byte of the expected drop-effect DWORD: 2 for DROPEFFECT_MOVE, 1 for
// DROPEFFECT_COPY.
struct WriteCase {
    const char* name;
    bool cut;
    uint8_t effect;
};

// Gives each parameterized case a readable name in the test output.
std::ostream& operator<<(std::ostream& out, const WriteCase& c) { return out << c.name; }

class ClipboardWrite : public ClipboardTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ClipboardWrite, HoldsTheSelectedPathsInListOrderAndTheDropEffect) {
    // The names are selected out of order. The expected bytes come from the list's own selected
    // paths, so the clipboard must follow the list's order.
    Select({u"b.txt", u"Album", u"a.txt"});
    if (GetParam().cut)
        CutSelection();
    else
        CopySelection();

    const ClipboardBytes bytes = ReadClipboard();
    const std::vector<uint8_t> expected = ExpectedFileList(g_fileList.GetSelectedPaths());
    ASSERT_EQ(g_fileList.GetSelectedPaths().size(), 3u);
    // Only a prefix is compared, since the clipboard block may be larger than the data written.
    ASSERT_GE(bytes.fileList.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.fileList.begin(), bytes.fileList.begin() + expected.size()), expected);
    // The drop effect is a little-endian DWORD, so its first four bytes are checked.
    ASSERT_GE(bytes.dropEffect.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.dropEffect.begin(), bytes.dropEffect.begin() + 4),
              (std::vector<uint8_t>{GetParam().effect, 0, 0, 0}));
    // Cutting marks nothing on the disk: the move happens at the paste.
    EXPECT_EQ(ReadAll(At(u"a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Album\\inside.txt")), "inside");
}

INSTANTIATE_TEST_SUITE_P(Commands, ClipboardWrite,
                         ::testing::Values(WriteCase{"Cut", true, 2}, WriteCase{"Copy", false, 1}));

TEST_F(ClipboardTest, CutAndPasteMovesFilesAndWholeFolders) {
    Select({u"a.txt", u"Album"});
    CutSelection();
    // The paste goes into the folder currently open, here Target.
    ASSERT_TRUE(Open(At(u"Target")));
    PasteFiles();

    EXPECT_EQ(ReadAll(At(u"Target\\a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    EXPECT_FALSE(Exists(At(u"a.txt")));
    EXPECT_FALSE(Exists(At(u"Album")));
    EXPECT_EQ(ReadAll(At(u"b.txt")), "bravo");
    // The list shows the pasted items at once.
    EXPECT_NE(ListIndex(u"a.txt"), -1);
    EXPECT_NE(ListIndex(u"Album"), -1);
    // The clipboard keeps the list: another program may still paste it.
    EXPECT_FALSE(ReadClipboard().fileList.empty());
}

TEST_F(ClipboardTest, CopyAndPasteCopiesFilesAndWholeFolders) {
    Select({u"a.txt", u"Album"});
    CopySelection();
    ASSERT_TRUE(Open(At(u"Target")));
    PasteFiles();

    EXPECT_EQ(ReadAll(At(u"Target\\a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside");
    EXPECT_EQ(ReadAll(At(u"a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Album\\inside.txt")), "inside");
    EXPECT_NE(ListIndex(u"Album"), -1);
}

// A file of the same name in the folder pasted into is the user's: it is
// replaced only on Yes, and the rest of the clipboard comes across either way.
struct PasteOverCase {
    // button is the scripted answer to the overwrite question. The checks treat IDOK as Yes and
    // IDCANCEL as No.
    const char* name;
    bool cut;
    int button;
};

std::ostream& operator<<(std::ostream& out, const PasteOverCase& c) { return out << c.name; }

class PasteOver : public ClipboardTest, public ::testing::WithParamInterface<PasteOverCase> {};

TEST_P(PasteOver, AFileOfTheSameNameIsReplacedOnlyOnYes) {
    const PasteOverCase& c = GetParam();
    WriteAll(At(u"Target\\a.txt"), "the user's own");
    Select({u"a.txt", u"Album"});
    c.cut ? CutSelection() : CopySelection();
    ASSERT_TRUE(Open(At(u"Target")));
    {
        // The answers are scoped to this paste. Exactly one question is expected, because only
        // a.txt collides and the Album folder does not.
        OverwriteAnswers answers({{c.button}});
        PasteFiles();
        ASSERT_EQ(answers.texts.size(), 1u) << "replaced without asking";
        EXPECT_EQ(Printable(answers.texts[0]),
                  "The file " + Printable(At(u"Target\\a.txt")) + " already exists.   Would you like to overwrite it?");
    }
    const bool yes = c.button == IDOK;
    EXPECT_EQ(ReadAll(At(u"Target\\a.txt")), yes ? "alpha" : "the user's own");
    // Only a cut answered Yes takes a.txt away from the root; every other case leaves it there
    // with its content.
    EXPECT_EQ(Exists(At(u"a.txt")), !(c.cut && yes)) << "declined, yet moved";
    if (Exists(At(u"a.txt"))) EXPECT_EQ(ReadAll(At(u"a.txt")), "alpha");
    EXPECT_EQ(ReadAll(At(u"Target\\Album\\inside.txt")), "inside") << "the rest of the clipboard";
    // No further prompt may appear, for example about the declined file.
    EXPECT_TRUE(prompt_.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, PasteOver,
                         ::testing::Values(PasteOverCase{"cut, Yes", true, IDOK},
                                           PasteOverCase{"cut, No", true, IDCANCEL},
                                           PasteOverCase{"copy, Yes", false, IDOK},
                                           PasteOverCase{"copy, No", false, IDCANCEL}));

// moves is the expected outcome of the case: true only for a pure move effect.
struct ForeignCase {
    const char* name;
    bool wide;
    DWORD effect;
    bool moves;
};

std::ostream& operator<<(std::ostream& out, const ForeignCase& c) { return out << c.name; }

class ForeignPaste : public ClipboardTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignPaste, MovesOnlyWhenTheWriterAskedForAMove) {
    const ForeignCase& c = GetParam();
    // The sources live in a separate temporary folder, so a move shows up as their disappearance.
    // The paste goes into the fixture's root, which is the open folder.
    TempDir elsewhere;
    WriteAll(elsewhere / u"report.doc", "report");
    ASSERT_TRUE(MakeFolder(elsewhere / u"Photos"));
    WriteAll(elsewhere / u"Photos\\beach.jpg", "beach");
    WriteForeignClipboard({elsewhere / u"report.doc", elsewhere / u"Photos"}, c.wide, c.effect);

    PasteFiles();

    EXPECT_EQ(ReadAll(At(u"report.doc")), "report");
    EXPECT_EQ(ReadAll(At(u"Photos\\beach.jpg")), "beach");
    EXPECT_EQ(Exists(elsewhere / u"report.doc"), !c.moves);
    EXPECT_EQ(Exists(elsewhere / u"Photos\\beach.jpg"), !c.moves);
    EXPECT_NE(ListIndex(u"report.doc"), -1);
}

INSTANTIATE_TEST_SUITE_P(Writers, ForeignPaste,
                         ::testing::Values(ForeignCase{"cut, wide names", true, DROPEFFECT_MOVE, true},
                                           // The system's file manager offers a copy as copy-or-link.
                                           ForeignCase{"copy, wide names", true, DROPEFFECT_COPY | DROPEFFECT_LINK,
                                                       false},
                                           ForeignCase{"no drop effect, ANSI names", false, 0, false}));

TEST_F(ClipboardTest, PasteWithoutFilesOnTheClipboardDoesNothing) {
    // With the clipboard emptied, a paste must create nothing in Target and show no prompt.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    ASSERT_TRUE(Open(At(u"Target")));
    PasteFiles();
    EXPECT_TRUE(ListNames(At(u"Target")).empty());
    EXPECT_TRUE(prompt_.shown().empty());
}

// Another program holds the clipboard open until told to let go.
class ClipboardHolder {
public:
    // Waits up to 5 s for the helper thread to try opening the clipboard, so the test continues
    // only after it is held or the attempt has failed.
    ClipboardHolder() : thread_([this] { Hold(); }) { WaitForSingleObject(opened_, 5000); }
    // Releases the thread and joins it, and only then closes the events the thread uses.
    ~ClipboardHolder() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(opened_);
        CloseHandle(release_);
    }

private:
    // A message-only window owns the clipboard while it is open. The hold ends when release_ is
    // set or after at most 10 s.
    void Hold() {
        HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const bool open = OpenClipboard(owner) != FALSE;
        SetEvent(opened_);
        WaitForSingleObject(release_, 10000);
        if (open) CloseClipboard();
        DestroyWindow(owner);
    }
    // Manual-reset events that start unset. Declared before thread_, so they are created before
    // the thread starts.
    HANDLE opened_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread thread_;
};

// While the clipboard is held, neither Copy nor Paste can use it. Afterwards the foreign list must
// be unchanged and nothing may have been moved into the root.
TEST_F(ClipboardTest, ClipboardHeldByAnotherProgramLeavesEverythingAsItWas) {
    TempDir elsewhere;
    WriteAll(elsewhere / u"keep.txt", "keep");
    WriteForeignClipboard({elsewhere / u"keep.txt"}, true, DROPEFFECT_MOVE);
    const ClipboardBytes before = ReadClipboard();
    {
        ClipboardHolder holder;
        Select({u"a.txt"});
        CopySelection();
        PasteFiles();
    }
    EXPECT_EQ(ReadClipboard().fileList, before.fileList);
    EXPECT_EQ(ReadAll(elsewhere / u"keep.txt"), "keep");
    EXPECT_FALSE(Exists(At(u"keep.txt")));
}

}  // namespace
