// The Encrypt command on a temporary drive: in place for the list's
// selection, folders walked to any depth, and the import through the
// open-file dialog.
#include "tests/win32/FileCommandFixture.h"
#include "tests/win32/OverwriteAnswers.h"

#include "platform/Faults.h"
#include "rules/TreePaths.h"

namespace {

using filecommands::FileCommandTest;
using filecommands::Host;

class EncryptCommandTest : public FileCommandTest {};

// With nothing selected the command goes to the import path and opens the open-file dialog. No
// AnswerFiles is queued, so the request is treated as cancelled, as the test name has it. The test
// then checks what the dialog was asked to show and that nothing else happened.
TEST_F(EncryptCommandTest, WithoutSelectionACancelledImportEncryptsNothing) {
    WriteAll(drive / u"plain.txt", "stays plain");
    Show(drive.path());
    Run(command::kEncrypt);
    // Exactly one request. A second would mean the command asked again after the cancel.
    ASSERT_EQ(prompt.fileRequests().size(), 1u);
    const platform::OpenFilesRequest& request = prompt.fileRequests()[0];
    EXPECT_EQ(Printable(request.title), "Select files for encryption");
    // Each filter is a (label, pattern) pair. Joining them with "|" puts both halves into one
    // string, so a mismatch shows the whole filter at once.
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(Printable(request.filters[0].first + u"|" + request.filters[0].second), "All Files|*.*");
    EXPECT_EQ(Printable(request.filters[1].first + u"|" + request.filters[1].second), "Image Files|*.jpg;*.gif;*.bmp");
    // The result buffer size is pinned exactly, so any change to it fails here.
    EXPECT_EQ(request.resultCapacity, 280000u);
    // A cancel shows no message box. MessagesText lists any box that did appear, so a failure
    // shows what went wrong.
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    EXPECT_EQ(ReadAll(drive / u"plain.txt"), "stays plain");
    // The cancelled import leaves no encryption job running.
    EXPECT_FALSE(EncryptionRunning());
}

// The parameter is the scramble option: 0 keeps plain names for containers and 1 gives them
// ScrambledFileName names.
class ImportFiles : public EncryptCommandTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ImportFiles, EachChosenFileBecomesAContainerInTheCurrentFolderAndStays) {
    // The option is set before Show and Run so that the command sees it.
    SetScramble(GetParam());
    // The chosen files live outside the drive, so the containers found in Inbox can only have come
    // from the import.
    TempDir elsewhere;
    ASSERT_TRUE(platform::CreateFolder(drive / u"Inbox"));
    Show(drive / u"Inbox\\");
    const std::vector<std::u16string> names = {u"photo.jpg", u"letter.doc"};
    std::vector<std::u16string> chosen;
    for (const std::u16string& name : names) {
        WriteAll(elsewhere / name, "bytes of " + Printable(name));
        chosen.push_back(elsewhere / name);
    }
    // The paths are queued as the dialog's answer before Run opens the dialog.
    prompt.AnswerFiles(chosen);
    Run(command::kEncrypt);

    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    for (const std::u16string& name : names) {
        SCOPED_TRACE(Printable(name));
        // The container goes into the shown folder. With option 1 it carries the scrambled name;
        // with option 0 it keeps the name, for example Inbox\photo.jpg.
        const platform::Path container = drive / u"Inbox\\" + (GetParam() == 1 ? ScrambledFileName(name) : name);
        std::u16string stored;
        // The name stored inside the container must be the original name, even when the container
        // file itself is named differently.
        ASSERT_TRUE(ProbeContainer(container, &stored, 260));
        EXPECT_EQ(Printable(stored), Printable(name));
        EXPECT_EQ(Decipher(container), "bytes of " + Printable(name));
        // The import reads the source file and never moves or deletes it.
        EXPECT_EQ(ReadAll(elsewhere / name), "bytes of " + Printable(name)) << "the chosen file is never removed";
    }
}

INSTANTIATE_TEST_SUITE_P(ScrambleOption, ImportFiles, ::testing::Values(0u, 1u));

// An imported file meets a file of its name in the current folder: a plain
// file, or the container of that stored name (under its scrambled name when
// the option is on). It is the user's and goes only on Yes.
struct ImportOverCase {
    // Label printed by operator<< so that each instance reads as its case.
    const char* name;
    uint32_t scramble;
    // true: the clash is with a container made by MakeContainer; false: it is with a plain file of
    // the same name.
    bool existingIsContainer;
    // The button the overwrite question is answered with. IDOK stands for Yes and IDCANCEL for No.
    int button;
};

// Without this, gtest would print the case as raw bytes in test names and failures.
std::ostream& operator<<(std::ostream& out, const ImportOverCase& c) { return out << c.name; }

class ImportOver : public EncryptCommandTest, public ::testing::WithParamInterface<ImportOverCase> {};

TEST_P(ImportOver, AFileOfTheSameNameIsReplacedOnlyOnYes) {
    const ImportOverCase& c = GetParam();
    SetScramble(c.scramble);
    ASSERT_TRUE(platform::CreateFolder(drive / u"Inbox"));
    // The path as the list names it. The question quotes this path even when the container on disk
    // carries a scrambled name.
    const platform::Path shownPath = drive / u"Inbox\\letter.doc";
    const platform::Path existing =
        c.existingIsContainer ? MakeContainer(shownPath, "the user's older letter") : shownPath;
    if (!c.existingIsContainer) WriteAll(existing, "the user's older letter");
    // Raw bytes are captured so that a declined run is caught by any rewrite, not only by one that
    // changes the deciphered text.
    const std::string existingBytes = ReadAll(existing);
    TempDir elsewhere;
    WriteAll(elsewhere / u"letter.doc", "imported letter");
    Show(drive / u"Inbox\\");
    prompt.AnswerFiles({elsewhere / u"letter.doc"});
    {
        // The block ends the OverwriteAnswers object before the file checks below, after the one
        // Run it is meant to answer.
        OverwriteAnswers answers({{c.button}});
        Run(command::kEncrypt);
        // Exactly one question. None would mean the file was replaced silently.
        ASSERT_EQ(answers.texts.size(), 1u) << "replaced without asking";
        EXPECT_EQ(Printable(answers.texts[0]),
                  "The file " + Printable(shownPath) + " already exists.   Would you like to overwrite it?");
    }
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    if (c.button == IDOK) {
        // On Yes, the existing path itself now holds the import, whether it was a plain file or a
        // container, scrambled or not.
        EXPECT_EQ(Decipher(existing), "imported letter");
    } else {
        EXPECT_TRUE(ReadAll(existing) == existingBytes) << "declined, yet changed";
    }
    // The source in the other folder is untouched in all six cases.
    EXPECT_EQ(ReadAll(elsewhere / u"letter.doc"), "imported letter");
}

// Six cases: plain file, container, and container under a scrambled name, each answered Yes and
// No.
INSTANTIATE_TEST_SUITE_P(Existing, ImportOver,
                         ::testing::Values(ImportOverCase{"plain file, Yes", 0, false, IDOK},
                                           ImportOverCase{"plain file, No", 0, false, IDCANCEL},
                                           ImportOverCase{"container, Yes", 0, true, IDOK},
                                           ImportOverCase{"container, No", 0, true, IDCANCEL},
                                           ImportOverCase{"container under its scrambled name, Yes", 1, true, IDOK},
                                           ImportOverCase{"container under its scrambled name, No", 1, true,
                                                          IDCANCEL}));

// A selected folder: every file below it at any depth, but nothing whose
// name, or whose folder's name, begins with a dot.
class EncryptFolder : public EncryptCommandTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EncryptFolder, EncryptsEveryFileBelowItExceptDotNames) {
    SetScramble(GetParam());
    // Docs\.git is a dot-named folder, so the config file inside it must be skipped along with it.
    for (const char16_t* folder : {u"Docs", u"Docs\\Sub", u"Docs\\Sub\\Deep", u"Docs\\.git"})
        ASSERT_TRUE(platform::CreateFolder(drive / folder));
    const std::vector<std::u16string> encrypted = {u"Docs\\a.txt", u"Docs\\Sub\\b.txt", u"Docs\\Sub\\Deep\\c.txt"};
    // .profile is a dot-named file, and outside.txt lies beside the selected folder rather than
    // under it.
    const std::vector<std::u16string> untouched = {u"Docs\\.profile", u"Docs\\.git\\config", u"outside.txt"};
    // Each file holds its own relative path as content, so a file encrypted under another's name
    // would show in Decipher.
    for (const auto* list : {&encrypted, &untouched})
        for (const std::u16string& file : *list) WriteAll(drive / file, Printable(file));
    Show(drive.path());
    // Only the folder row is selected; the walk below it must find Sub and Deep by itself.
    Select({u"Docs"});
    Run(command::kEncrypt);

    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    for (const std::u16string& file : encrypted) {
        SCOPED_TRACE(Printable(file));
        const platform::Path plain = drive / file;
        const platform::Path container =
            GetParam() == 1 ? ParentFolder(plain) + ScrambledFileName(LastComponent(plain)) : plain;
        EXPECT_EQ(Decipher(container), Printable(file));
        // Only with scrambled names do container and plain file differ, so only then can the plain
        // file's removal be checked.
        if (GetParam() == 1) {
            EXPECT_FALSE(platform::FileExists(plain)) << "the clean-up removes the plain file";
        }
    }
    // Skipped and outside files are compared raw; any rewrite, even one that keeps the content,
    // fails.
    for (const std::u16string& file : untouched) EXPECT_EQ(ReadAll(drive / file), Printable(file));
}

INSTANTIATE_TEST_SUITE_P(ScrambleOption, EncryptFolder, ::testing::Values(0u, 1u));

TEST_F(EncryptCommandTest, SelectedContainersArePassedOverSilently) {
    // secret.txt is already a container, and next.txt beside it is plain; both are selected
    // together.
    const platform::Path container = MakeContainer(drive / u"secret.txt", "already safe");
    const std::string before = ReadAll(container);
    WriteAll(drive / u"next.txt", "to encrypt");
    Show(drive.path());
    Select({u"secret.txt", u"next.txt"});
    Run(command::kEncrypt);
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    // Raw bytes are compared, so re-encrypting the container fails even if Decipher would still
    // give the same text.
    EXPECT_TRUE(ReadAll(container) == before) << "a container is not encrypted twice";
    // No scramble is set here, so the new container is read at the plain file's own path.
    EXPECT_EQ(Decipher(drive / u"next.txt"), "to encrypt");
}

// The folder part, final backslash included, may hold at most 241 units.
struct LengthCase {
    // Length of the folder path in UTF-16 units, final backslash included.
    size_t folderUnits;
    bool refused;
};

class FolderLength : public EncryptCommandTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(FolderLength, LongerFoldersAreRefusedWithAFilenameLengthError) {
    // The subtracted 1 leaves room for the final backslash. For example, a root of 20 units and
    // 241 wanted gives 220 'f's plus "\" for 241 in all; the assertion below checks the sum.
    const size_t padding = GetParam().folderUnits - drive.path().size() - 1;
    // padding is unsigned. A root longer than the wanted length wraps it to a huge value, and this
    // check stops the test rather than building a huge name.
    ASSERT_LT(padding, 250u) << "the temporary folder is too deep for this test";
    const platform::Path folder = drive / std::u16string(padding, u'f') + u"\\";
    ASSERT_EQ(folder.size(), GetParam().folderUnits);
    ASSERT_TRUE(platform::CreateFolder(folder));
    WriteAll(folder + u"f.txt", "plain");
    // The list shows the long folder itself, so the selection is just "f.txt".
    Show(folder);
    Select({u"f.txt"});
    Run(command::kEncrypt);

    // Per the boundary cases, 242 units is refused and 241 is accepted.
    if (GetParam().refused) {
        ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
        const ShownMessage& shown = prompt.shown()[0];
        EXPECT_EQ(Printable(shown.text),
                  "The filename f.txt can not be encrypted because the resulting UNC will be too long.");
        EXPECT_EQ(Printable(shown.caption), "Filename length error");
        EXPECT_EQ(shown.style, platform::kMbOk);
        // The error box is owned by the host window.
        EXPECT_EQ(shown.owner, static_cast<platform::WindowRef>(Host()));
        // A refused file is left as it was.
        EXPECT_EQ(ReadAll(folder + u"f.txt"), "plain");
    } else {
        EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
        EXPECT_EQ(Decipher(folder + u"f.txt"), "plain");
    }
}

// The two values on each side of the limit.
INSTANTIATE_TEST_SUITE_P(Boundary, FolderLength, ::testing::Values(LengthCase{241, false}, LengthCase{242, true}));

// A short folder with a long name: the whole path would not fit the work
// item, and a cut one would name another file.
TEST_F(EncryptCommandTest, APathTooLongForTheWorkItemIsRefusedAndTheScanGoesOn) {
    // 280 units minus the root's length, plus ".txt", so the full path is the same length whatever
    // the temporary root is.
    const std::u16string longName = std::u16string(280 - drive.path().size(), u'n') + u".txt";
    WriteAll(drive / longName, "long");
    WriteAll(drive / u"short.txt", "short");
    // Reading the file back proves that the system holds paths this long. Without that, the test
    // would measure the environment, not the command.
    ASSERT_EQ(ReadAll(drive / longName), "long") << "this system cannot hold the long path";
    Show(drive.path());
    // The long name comes first, so the single error must not stop the scan before short.txt.
    Select({longName, u"short.txt"});
    Run(command::kEncrypt);

    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Filename length error");
    EXPECT_EQ(ReadAll(drive / longName), "long");
    EXPECT_EQ(Decipher(drive / u"short.txt"), "short");
}

struct ConflictCase {
    // Button returned to the Conflict box.
    int answer;
    // Deciphered content expected in the container afterwards.
    const char* containerHolds;
    // Whether the plain file is expected to survive.
    bool plainKept;
};

class Conflict : public EncryptCommandTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(Conflict, AnExistingContainerIsReplacedOnlyOnYes) {
    // Scrambled names let the plain file and its container coexist in one folder.
    SetScramble(1);
    const platform::Path plain = drive / u"report.doc";
    const platform::Path container = MakeContainer(plain, "old version");
    WriteAll(plain, "new version");
    Show(drive.path());
    // The list shows both rows under the same name; the plain one comes first.
    ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED);
    // Selecting by name could pick either row, so rows are matched on the full path of the plain
    // file.
    for (int i = 0; i < g_fileList.ItemCount(); ++i)
        if (g_fileList.ItemRecord(i)->entry.path == plain)
            ListView_SetItemState(g_fileList.hwnd(), i, LVIS_SELECTED, LVIS_SELECTED);
    // Queued before Run, as the answer to the Yes/No box.
    prompt.Answer(GetParam().answer);
    Run(command::kEncrypt);

    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    const ShownMessage& shown = prompt.shown()[0];
    EXPECT_EQ(Printable(shown.text), "An encrypted version of " + Printable(plain) +
                                         " already exists.\r\n\r\nPress 'Yes' to overwrite this file or 'No' to "
                                         "cancel.");
    EXPECT_EQ(Printable(shown.caption), "Conflict");
    EXPECT_EQ(shown.style, platform::kMbYesNo);
    // No leaves the old container; Yes re-encrypts it with the new content.
    EXPECT_EQ(Decipher(container), GetParam().containerHolds);
    // On Yes the clean-up removes the plain file; on No it is left.
    EXPECT_EQ(platform::FileExists(plain), GetParam().plainKept);
    if (GetParam().plainKept) {
        EXPECT_EQ(ReadAll(plain), "new version");
    }
}

// One case per answer.
INSTANTIATE_TEST_SUITE_P(Answers, Conflict,
                         ::testing::Values(ConflictCase{platform::kIdNo, "old version", true},
                                           ConflictCase{platform::kIdYes, "new version", false}));

// The clean-up removes a plain file only for a container this run put in
// place: after a failed run the old container would be all that is left.
TEST_F(EncryptCommandTest, AFailedOverwriteKeepsThePlainFile) {
    SetScramble(1);
    const platform::Path plain = drive / u"report.doc";
    const platform::Path container = MakeContainer(plain, "old version");
    WriteAll(plain, "new version");
    Show(drive.path());
    // An empty list clears any selection before the plain row is picked by path.
    Select({});
    for (int i = 0; i < g_fileList.ItemCount(); ++i)
        if (g_fileList.ItemRecord(i)->entry.path == plain)
            ListView_SetItemState(g_fileList.hwnd(), i, LVIS_SELECTED, LVIS_SELECTED);
    // The conflict is answered Yes so that an overwrite is attempted.
    prompt.Answer(platform::kIdYes);
    // Write faults are switched on just around Run and reset right after, so the checks below read
    // files without faults.
    platform::faults::FailWritesFrom(1);
    Run(command::kEncrypt);
    platform::faults::Reset();

    // At least two boxes: the Yes/No question, then the report of the failed job.
    ASSERT_GE(prompt.shown().size(), 2u) << "the conflict question, then the job's failure";
    // The plain file survives because the overwrite failed.
    EXPECT_EQ(ReadAll(plain), "new version");
    EXPECT_EQ(Decipher(container), "old version");
}

}  // namespace
