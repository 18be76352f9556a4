// The Decrypt command on a temporary drive: in place with the overwrite
// question, into a chosen folder, whole folder trees, and the room check of
// copies.
#include "tests/win32/FileCommandFixture.h"
#include "tests/win32/OverwriteAnswers.h"

#include <winioctl.h>

#include <algorithm>

#include "commands/DecryptCommand.h"
#include "explorer/ScanThreads.h"
#include "plan/CopyRoom.h"
#include "platform/Faults.h"
#include "res/resource.h"
#include "rules/TreePaths.h"

namespace {

using filecommands::FileCommandTest;
using filecommands::Host;

// Every file below `root`, as paths relative to it, sorted.
void CollectFiles(const platform::Path& root, const platform::Path& relative, std::vector<std::string>* out) {
    // Recurses into each folder with the prefix extended by a backslash, so every file comes out
    // relative to `root`, e.g. Docs\Old\deep.txt. Folders add no entry of their own, so an empty
    // folder leaves no trace, and a test must check for one by path.
    for (const std::u16string& name : ListNames(root + relative)) {
        const platform::Path path = relative + name;
        if (platform::GetAttributes(root + path) & platform::kAttrDirectory) {
            CollectFiles(root, path + u"\\", out);
        } else {
            out->push_back(Printable(path));
        }
    }
}
std::vector<std::string> FilesBelow(const platform::Path& root) {
    std::vector<std::string> files;
    CollectFiles(root, u"", &files);
    // Sorting removes any dependence on the order ListNames returns names, so the result can be
    // compared with a fixed vector.
    std::sort(files.begin(), files.end());
    return files;
}

// Every test here starts with scrambled names, so a container's file name differs from its plain
// name and decrypting it beside itself writes a separate file; a test that needs plain names turns
// scrambling off itself.
class DecryptCommandTest : public FileCommandTest {
protected:
    void SetUp() override {
        FileCommandTest::SetUp();
        SetScramble(1);
    }
};

TEST_F(DecryptCommandTest, InPlaceDecryptsBesideTheContainerAndReportsPlainFiles) {
    const platform::Path first = MakeContainer(drive / u"one.txt", "first");
    const platform::Path second = MakeContainer(drive / u"two.txt", "second");
    WriteAll(drive / u"plain.txt", "plain");
    Show(drive.path());
    Select({u"one.txt", u"plain.txt", u"two.txt"});
    // Three rows are selected and one of them is a plain file.
    Run(command::kDecrypt);

    // The plain file produces a single error, but it does not stop the others: both containers are
    // decrypted to their plain names, and in place the containers themselves are gone afterwards.
    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    const ShownMessage& shown = prompt.shown()[0];
    EXPECT_EQ(Printable(shown.text),
              "The file you have selected is not encrypted.   Please select an encrypted file "
              "before pressing the decrypt button.");
    EXPECT_EQ(Printable(shown.caption), "Vaultkeep Error");
    EXPECT_EQ(shown.style, platform::kMbOk);
    EXPECT_EQ(ReadAll(drive / u"one.txt"), "first");
    EXPECT_EQ(ReadAll(drive / u"two.txt"), "second");
    EXPECT_FALSE(platform::FileExists(first));
    EXPECT_FALSE(platform::FileExists(second));
    EXPECT_EQ(ReadAll(drive / u"plain.txt"), "plain");
}

TEST_F(DecryptCommandTest, InPlaceAsksForEachExistingFileAndNoSkipsOnlyThatOne) {
    const platform::Path kept = MakeContainer(drive / u"a.txt", "secret a");
    const platform::Path replaced = MakeContainer(drive / u"b.txt", "secret b");
    // Each container's plain name is already taken by a plain file, so both decryptions must ask
    // before overwriting.
    WriteAll(drive / u"a.txt", "plain a");
    WriteAll(drive / u"b.txt", "plain b");
    Show(drive.path());
    // The containers' scrambled file names are not known here, so the rows are chosen by their
    // encrypted flag instead of by name.
    ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED);
    for (int i = 0; i < g_fileList.ItemCount(); ++i)
        if (g_fileList.ItemRecord(i)->entry.isEncrypted)
            ListView_SetItemState(g_fileList.hwnd(), i, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(ListView_GetSelectedCount(g_fileList.hwnd()), 2u);
    // The list sorts the same names by nothing else; answer by what is asked.
    const bool aFirst = g_fileList.GetSelectedPaths()[0] == kept;
    {
        // No for a.txt and Yes for b.txt, in whichever order the two questions come.
        OverwriteAnswers answers(aFirst ? std::vector<Click>{{IDCANCEL}, {IDOK}}
                                        : std::vector<Click>{{IDOK}, {IDCANCEL}});
        Run(command::kDecrypt);
        ASSERT_EQ(answers.texts.size(), 2u);
        const std::u16string& aText = aFirst ? answers.texts[0] : answers.texts[1];
        EXPECT_EQ(Printable(aText),
                  "The file " + Printable(drive / u"a.txt") + " already exists.   Would you like to overwrite it?");
    }
    // The overwrite questions are taken by OverwriteAnswers; nothing else may reach the prompt.
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    EXPECT_EQ(ReadAll(drive / u"a.txt"), "plain a");
    // No keeps both the existing plain file and the container; Yes replaces the plain file and
    // removes the container.
    EXPECT_EQ(Decipher(kept), "secret a");
    EXPECT_EQ(ReadAll(drive / u"b.txt"), "secret b");
    EXPECT_FALSE(platform::FileExists(replaced));
}

TEST_F(DecryptCommandTest, DecryptToCopiesPlainFilesAndDecryptsContainers) {
    const platform::Path container = MakeContainer(drive / u"secret.txt", "secret");
    WriteAll(drive / u"plain.txt", "plain");
    TempDir destination;
    // The folder is answered without its trailing backslash, while the next test answers with it,
    // so the files must land inside it either way.
    prompt.AnswerFolder(destination.path().substr(0, destination.path().size() - 1));
    Show(drive.path());
    Select({u"secret.txt", u"plain.txt"});
    Run(command::kDecryptTo);

    ASSERT_EQ(prompt.folderTitles().size(), 1u);
    // The title counts the selected rows, plain and encrypted alike: two here.
    EXPECT_EQ(Printable(prompt.folderTitles()[0]), "Select the destination folder to decrypt 2 files.");
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    EXPECT_EQ(ReadAll(destination / u"secret.txt"), "secret");
    EXPECT_EQ(ReadAll(destination / u"plain.txt"), "plain");
    // Unlike decrypting in place, decrypting into a folder leaves the container where it was.
    EXPECT_EQ(Decipher(container), "secret") << "the container stays";
    EXPECT_EQ(ReadAll(drive / u"plain.txt"), "plain");
}

// A file of the same name in the chosen folder is the user's own: it is
// replaced only on Yes, for a container and for a plain file alike.
TEST_F(DecryptCommandTest, DecryptToAsksBeforeItReplacesAFileInTheChosenFolder) {
    MakeContainer(drive / u"secret.txt", "secret");
    WriteAll(drive / u"plain.txt", "plain");
    // No runs first, then Yes, each with a fresh destination that already holds older copies of
    // both files.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "Yes" : "No");
        TempDir destination;
        WriteAll(destination / u"secret.txt", "older secret");
        WriteAll(destination / u"plain.txt", "older plain");
        prompt.AnswerFolder(destination.path());
        Show(drive.path());
        Select({u"secret.txt", u"plain.txt"});
        {
            // Two answers, because both files exist at the destination, the container's plain name
            // as well as the plain file's.
            OverwriteAnswers answers({{button}, {button}});
            Run(command::kDecryptTo);
            ASSERT_EQ(answers.texts.size(), 2u) << "each existing file is asked about";
            // The questions follow the list order, so they are sorted; after sorting, the
            // plain.txt question comes first because its path sorts before secret.txt.
            std::sort(answers.texts.begin(), answers.texts.end());
            EXPECT_EQ(Printable(answers.texts[0]), "The file " + Printable(destination / u"plain.txt") +
                                                       " already exists.   Would you like to overwrite it?");
        }
        EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
        EXPECT_EQ(ReadAll(destination / u"secret.txt"), button == IDOK ? "secret" : "older secret");
        EXPECT_EQ(ReadAll(destination / u"plain.txt"), button == IDOK ? "plain" : "older plain");
    }
}

// A copy that fails is told with the file and the system's reason, and the
// files after it are still copied.
TEST_F(DecryptCommandTest, DecryptToReportsACopyThatFails) {
    WriteAll(drive / u"held.txt", "new");
    WriteAll(drive / u"next.txt", "next");
    TempDir destination;
    WriteAll(destination / u"held.txt", "older");
    // Another program holds the file in the chosen folder open for itself.
    HANDLE held =
        CreateFileW(platform::W(destination / u"held.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    prompt.AnswerFolder(destination.path());
    Show(drive.path());
    Select({u"held.txt", u"next.txt"});
    {
        // Only held.txt exists at the destination, so one Yes is enough; next.txt is copied
        // without a question.
        OverwriteAnswers answers({{IDOK}});
        Run(command::kDecryptTo);
    }
    // The handle is closed only after the command has run, so the failure happens inside it.
    CloseHandle(held);

    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    const ShownMessage& shown = prompt.shown()[0];
    EXPECT_EQ(Printable(shown.caption), "Copy Error");
    EXPECT_EQ(shown.style, platform::kMbOk);
    // The message names the source file on the drive, not the blocked copy.
    EXPECT_NE(shown.text.find(drive / u"held.txt"), std::u16string::npos) << MessagesText();
    EXPECT_NE(shown.text.find(u"Windows message: "), std::u16string::npos) << MessagesText();
    EXPECT_EQ(ReadAll(destination / u"next.txt"), "next");
    EXPECT_EQ(ReadAll(drive / u"held.txt"), "new");
}

// A container whose stored name climbs out of the folder it is decrypted
// into: it is refused by name and left as it is, nothing lands outside the
// folder, and the sound container beside it is decrypted.
enum class DecryptWay { kInto, kInPlace, kFolder };

class ForgedStoredName : public DecryptCommandTest, public ::testing::WithParamInterface<DecryptWay> {};

TEST_P(ForgedStoredName, IsRefusedAndNothingLandsOutsideTheFolder) {
    ASSERT_TRUE(platform::CreateFolder(drive / u"In"));
    const platform::Path forged = MakeContainer(drive / u"In\\forged.txt", "forged");
    // The stored name now climbs one folder up, so a naive join would write x beside In or beside
    // the chosen folder.
    ASSERT_TRUE(RewriteStoredName(forged, u"..\\x"));
    MakeContainer(drive / u"In\\sound.txt", "sound");
    TempDir outer;
    const platform::Path chosen = outer / u"chosen";
    ASSERT_TRUE(platform::CreateFolder(chosen));
    prompt.AnswerFolder(chosen);
    Show(drive / u"In\\");
    // The list shows a container by its stored name, so the forged one is selected as "..\x".
    // kFolder selects nothing, so the current folder In is mirrored.
    if (GetParam() != DecryptWay::kFolder) Select({u"..\\x", u"sound.txt"});
    // kInPlace and kFolder both run Decrypt; they differ only in whether rows are selected.
    Run(GetParam() == DecryptWay::kInto ? command::kDecryptTo : command::kDecrypt);

    // `outer` is the chosen folder's parent and `drive` is In's parent, the two places the forged
    // name points to.
    EXPECT_FALSE(platform::FileExists(outer / u"x")) << "written outside the chosen folder";
    EXPECT_FALSE(platform::FileExists(drive / u"x")) << "written outside the container's folder";
    const platform::Path soundPlain =
        GetParam() == DecryptWay::kInPlace ? drive / u"In\\sound.txt" : chosen + u"\\sound.txt";
    EXPECT_EQ(ReadAll(soundPlain), "sound");
    EXPECT_EQ(Decipher(forged), "forged") << "the refused container stays as it was";
    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    // The one message names the refused container's path.
    EXPECT_NE(prompt.shown()[0].text.find(forged), std::u16string::npos) << MessagesText();
}

// Each of the three ways a container can be decrypted into a folder is run once.
INSTANTIATE_TEST_SUITE_P(Ways, ForgedStoredName,
                         ::testing::Values(DecryptWay::kInto, DecryptWay::kInPlace, DecryptWay::kFolder));

// A drive with containers and plain files at several depths, an empty
// folder and dot-names.
class FolderTree : public DecryptCommandTest {
protected:
    void SetUp() override {
        DecryptCommandTest::SetUp();
        // .git and Docs\.profile are absent from every expected mirror, so dot-named folders and
        // files are passed over by the walk; Empty holds no files.
        for (const char16_t* folder : {u"Docs", u"Docs\\Old", u"Empty", u".git", u"Photos"})
            ASSERT_TRUE(platform::CreateFolder(drive / folder));
        MakeContainer(drive / u"top.txt", "top");
        MakeContainer(drive / u"Docs\\Old\\deep.txt", "deep");
        MakeContainer(drive / u".git\\hidden.txt", "hidden");
        WriteAll(drive / u"Photos\\plain.jpg", "picture");
        WriteAll(drive / u"Docs\\.profile", "dot file");
        // The list shows the drive root, which is the current folder for the tests below.
        Show(drive.path());
    }
    // The configuration file is the program's own and stays on the drive.
    const std::vector<std::string> mirrored_ = {"Docs\\Old\\deep.txt", "Photos\\plain.jpg", "top.txt"};
};

TEST_F(FolderTree, WithoutSelectionTheCurrentFolderIsMirroredIntoTheChosenFolder) {
    TempDir destination;
    prompt.AnswerFolder(destination.path());
    // No row is selected, so the whole current folder is offered for mirroring.
    Run(command::kDecrypt);

    ASSERT_EQ(prompt.folderTitles().size(), 1u);
    EXPECT_EQ(Printable(prompt.folderTitles()[0]),
              "Select the destination folder to decrypt " + Printable(drive.path()));
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    // Folder structure is recreated below the chosen folder, so Docs\Old\deep.txt keeps its
    // relative path.
    EXPECT_EQ(FilesBelow(destination.path()), mirrored_);
    EXPECT_FALSE(platform::FileExists(destination / u"Empty")) << "folders without files are not made";
    EXPECT_EQ(ReadAll(destination / u"Docs\\Old\\deep.txt"), "deep");
    EXPECT_EQ(ReadAll(destination / u"Photos\\plain.jpg"), "picture");
}

// Decrypting the drive into a folder on the drive: the walk passes over its
// own output instead of copying it into itself again and again.
TEST_F(FolderTree, ADestinationInsideTheTreeIsNotWalked) {
    // The destination lies inside the tree being walked, and it already holds a file.
    ASSERT_TRUE(platform::CreateFolder(drive / u"out"));
    WriteAll(drive / u"out\\earlier.txt", "from an earlier run");
    prompt.AnswerFolder(drive / u"out");
    Run(command::kDecrypt);

    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    std::vector<std::string> expected = mirrored_;
    // The earlier file stays, and the mirrored files join it with nothing nested under out\out.
    expected.push_back("earlier.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(drive / u"out\\"), expected) << "nothing of out\\ is copied into out\\out";
    EXPECT_EQ(ReadAll(drive / u"out\\top.txt"), "top");
}

// Every selected row is processed in its turn: each folder is mirrored into
// a folder chosen for it, and the containers after it are decrypted in place.
TEST_F(FolderTree, SelectedFoldersAreRecreatedInTheirChosenFoldersAndTheRestFollows) {
    TempDir forDocs;
    TempDir forPhotos;
    // The answers are consumed in selection order, one folder picker per selected folder.
    prompt.AnswerFolder(forDocs.path());
    prompt.AnswerFolder(forPhotos.path());
    Select({u"Docs", u"Photos", u"top.txt"});
    Run(command::kDecrypt);

    ASSERT_EQ(prompt.folderTitles().size(), 2u);
    EXPECT_EQ(Printable(prompt.folderTitles()[0]),
              "Select the destination folder to decrypt " + Printable(drive / u"Docs"));
    EXPECT_EQ(Printable(prompt.folderTitles()[1]),
              "Select the destination folder to decrypt " + Printable(drive / u"Photos"));
    // A selected folder is recreated by name inside its chosen folder, so the Docs tree appears as
    // Docs\Old\deep.txt rather than Old\deep.txt.
    EXPECT_EQ(FilesBelow(forDocs.path()), std::vector<std::string>{"Docs\\Old\\deep.txt"});
    EXPECT_EQ(FilesBelow(forPhotos.path()), std::vector<std::string>{"Photos\\plain.jpg"});
    // top.txt is a selected container that comes after the folders, so it is decrypted in place.
    EXPECT_EQ(ReadAll(drive / u"top.txt"), "top") << "a selected container after the folders";
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
}

// The current folder, parent of the selected folder, is a sound choice: the
// folder is mirrored onto itself, each plain file beside its container.
TEST_F(FolderTree, TheParentOfASelectedFolderIsNoDirectoryError) {
    // With scrambled names the container's file name differs from deep.txt, so both can sit in
    // Docs\Old together.
    const platform::Path container = drive / u"Docs\\Old\\" + ScrambledFileName(u"deep.txt");
    ASSERT_TRUE(platform::FileExists(container));
    WriteAll(drive / u"Docs\\plain.txt", "plain");
    Show(drive.path());
    // Docs is recreated under the drive root, which is Docs itself, so every plain file lands
    // beside its container.
    prompt.AnswerFolder(drive.path());
    Select({u"Docs"});
    Run(command::kDecrypt);

    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    EXPECT_EQ(ReadAll(drive / u"Docs\\Old\\deep.txt"), "deep");
    EXPECT_EQ(Decipher(container), "deep") << "the container stays";
    // The plain file in Docs already sits where its mirror would go and is left unchanged.
    EXPECT_EQ(ReadAll(drive / u"Docs\\plain.txt"), "plain");
}

// Without scrambled names a container in a folder mirrored onto itself has
// its plain file's own name: it is kept, and the user is told why.
TEST_F(DecryptCommandTest, AContainerWhosePlainFileWouldTakeItsPlaceIsKeptAndTold) {
    // Without scrambling, a container keeps its plain name, as the next assertion confirms, so its
    // decrypted file would take the container's own path.
    SetScramble(0);
    ASSERT_TRUE(platform::CreateFolder(drive / u"Docs"));
    const platform::Path container = MakeContainer(drive / u"Docs\\same.txt", "same");
    ASSERT_EQ(container, drive / u"Docs\\same.txt");
    const std::string before = ReadAll(container);
    Show(drive.path());
    prompt.AnswerFolder(drive.path());
    Select({u"Docs"});
    Run(command::kDecrypt);

    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Error");
    // rfind at position 0 is a prefix test: the text must begin with the refusal and the
    // container's path.
    EXPECT_EQ(Printable(prompt.shown()[0].text).rfind("Cannot decrypt " + Printable(container), 0), 0u)
        << MessagesText();
    // The bytes are compared before and after, so any rewrite of the container is caught.
    EXPECT_TRUE(ReadAll(container) == before) << "the container was replaced";
}

// Ticking "Apply this action to all remaining files" answers the rest of the
// command: nothing more is asked, and every file is treated alike.
class ApplyToAll : public FolderTree, public ::testing::WithParamInterface<int> {};

TEST_P(ApplyToAll, OneAnswerStandsForEveryRemainingFile) {
    const int button = GetParam();
    TempDir destination;
    // Every file the mirror will write already has an older copy at the destination, so each one
    // would normally be asked about.
    for (const char16_t* folder : {u"Docs", u"Docs\\Old", u"Photos"})
        ASSERT_TRUE(platform::CreateFolder(destination / folder));
    for (const char16_t* file : {u"top.txt", u"Docs\\Old\\deep.txt", u"Photos\\plain.jpg"})
        WriteAll(destination / file, "older");
    prompt.AnswerFolder(destination.path());
    {
        // Only the first answer ticks the box; the other two are spares that must stay unused.
        OverwriteAnswers answers({{button, true}, {button}, {button}});
        Run(command::kDecrypt);
        // One question in all: the ticked answer covered the other two files.
        EXPECT_EQ(answers.texts.size(), 1u) << "asked again after an answer for all";
    }
    EXPECT_TRUE(prompt.shown().empty()) << MessagesText();
    const bool yes = button == IDOK;
    EXPECT_EQ(ReadAll(destination / u"top.txt"), yes ? "top" : "older");
    EXPECT_EQ(ReadAll(destination / u"Docs\\Old\\deep.txt"), yes ? "deep" : "older");
    EXPECT_EQ(ReadAll(destination / u"Photos\\plain.jpg"), yes ? "picture" : "older");
}

INSTANTIATE_TEST_SUITE_P(Answers, ApplyToAll, ::testing::Values(IDOK, IDCANCEL));

TEST_F(FolderTree, FocusInTheTreeDecryptsTheTreesFolderDespiteASelection) {
    // This starts the real rescan thread, unlike the fixture's synchronous rescan, and waits up to
    // 400 rounds of about 10 ms for it to finish and find Photos.
    g_dirTree.SetRootPath(drive.path().substr(0, drive.path().size() - 1));
    ASSERT_TRUE(StartRescanThread());
    for (int i = 0; i < 400 && (g_dirTree.RescanRunning() || !g_dirTree.LookupItemQuietly(drive / u"Photos")); ++i) {
        PumpPending();
        Sleep(10);
    }
    // Photos becomes the tree's folder, while the list still shows the root.
    ASSERT_NE(g_dirTree.FindItemByPath(drive / u"Photos", g_dirTree.rootItem()), nullptr);
    PumpPending();
    Select({u"top.txt"});
    // The list has top.txt selected, but the focus is in the tree.
    SetFocus(g_dirTree.hwnd());
    {
        BusyScope busy(true, u"Processing Command");
        DecryptSelection();
    }
    ASSERT_EQ(prompt.folderTitles().size(), 1u);
    // The title names the tree's folder, with a trailing backslash, and not top.txt, so the list
    // selection is ignored while the tree has the focus.
    EXPECT_EQ(Printable(prompt.folderTitles()[0]),
              "Select the destination folder to decrypt " + Printable(drive / u"Photos\\"));
}

// Into the current folder itself, however it is written, would decrypt the
// tree over itself.
class DirectoryError : public FolderTree, public ::testing::WithParamInterface<int> {};

TEST_P(DirectoryError, TheCurrentFolderIsRefused) {
    platform::Path chosen = drive.path();
    // 0 keeps the drive path as it is; 1 drops its trailing backslash; 2 also upper-cases it.
    if (GetParam() >= 1) chosen.pop_back();
    if (GetParam() == 2) chosen = platform::UpperCase(chosen);
    prompt.AnswerFolder(chosen);
    const std::vector<std::string> before = FilesBelow(drive.path());
    Run(command::kDecrypt);

    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "You can not decrypt files into the current directory.  Please try "
              "again and select a different directory.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Directory Error");
    EXPECT_EQ(prompt.shown()[0].style, platform::kMbOk);
    // The refusal happens before anything is written, so the tree is unchanged.
    EXPECT_EQ(FilesBelow(drive.path()), before);
}

// As chosen, without the trailing backslash, and in capitals.
INSTANTIATE_TEST_SUITE_P(Spellings, DirectoryError, ::testing::Values(0, 1, 2));

// A destination whose mirrored paths would not fit: the file is refused
// with a message rather than written under a cut name, and the rest goes on.
TEST_F(DecryptCommandTest, FolderFilesTooLongForTheDestinationAreRefused) {
    // The container's plain name is 44 characters: 40 letters plus ".txt".
    const std::u16string longName(40, u'l');
    MakeContainer(drive / (longName + u".txt"), "long");
    MakeContainer(drive / u"s.txt", "short");
    TempDir destination;
    // The folder path is padded to about 250 characters. Appending "\s.txt" gives about 256, which
    // fits; "\" plus the 44-character name gives about 295, which does not.
    const platform::Path deep = destination / std::u16string(250 - destination.path().size(), u'd');
    ASSERT_TRUE(platform::CreateFolder(deep));
    prompt.AnswerFolder(deep);
    Show(drive.path());
    Run(command::kDecrypt);

    ASSERT_EQ(prompt.shown().size(), 1u) << MessagesText();  // the long container
    // Whatever was shown, each message must be a length refusal and never an error of another
    // kind.
    for (const ShownMessage& shown : prompt.shown()) EXPECT_EQ(Printable(shown.caption), "Filename length error");
    EXPECT_EQ(ReadAll(deep + u"\\s.txt"), "short");
    // Only the short file was written; nothing appears under a cut name.
    EXPECT_EQ(FilesBelow(deep + u"\\"), std::vector<std::string>{"s.txt"});
}

// A sparse file stands for a large one without taking the space.
platform::Path SparseFile(const TempDir& folder, uint64_t size) {
    const platform::Path path = folder / u"big.bin";
    HANDLE file = CreateFileW(platform::W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD ignored = 0;
    // Marking the file sparse before moving its end lets SetEndOfFile give it a size of billions
    // of bytes without writing data; the room check then reads that size.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    return path;
}

// sourceBytes is the sparse file's size, freeBytes is the free space the fault hook reports, and
// room is the expected answer.
struct RoomCase {
    uint64_t sourceBytes;
    long long freeBytes;
    bool room;
};

// A bare test that uses its own prompt and folder, with no vault or window.
class CopyRoom : public ::testing::TestWithParam<RoomCase> {
protected:
    // The faked free space would otherwise carry over into later tests.
    void TearDown() override { platform::faults::Reset(); }
    ScriptedPrompt prompt;
    TempDir folder;
};

TEST_P(CopyRoom, RefusesASourceLargerThanTheFreeSpaceWithACopyError) {
    const platform::Path source = SparseFile(folder, GetParam().sourceBytes);
    platform::faults::SetFreeBytes(GetParam().freeBytes);
    // The destination does not have to exist: the free space comes from the fault hook, and the
    // message names only the drive root, Q:\.
    const platform::Path destination = u"Q:\\copy\\big.bin";
    EXPECT_EQ(HasRoomToCopy(source, destination), GetParam().room);
    if (GetParam().room) {
        EXPECT_TRUE(prompt.shown().empty());
        return;
    }
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "There are not enough bytes free on Q:\\ to copy " + Printable(source) + ".\r\nAt least " +
                  std::to_string(GetParam().sourceBytes) + " bytes are required and only " +
                  std::to_string(GetParam().freeBytes) + " are available.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Copy Error");
    EXPECT_EQ(prompt.shown()[0].style, platform::kMbOk);
}

// A source larger than the free space is refused, an equal one fits, and one byte more is refused
// again, so free space equal to the size counts as room.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyRoom,
                         ::testing::Values(RoomCase{5368709120ull, 4831838208ll, false},
                                           RoomCase{4831838208ull, 4831838208ll, true},
                                           RoomCase{4831838209ull, 4831838208ll, false}));

TEST(CopyRoomSource, AnUnreadableSourceIsNoWithoutAMessage) {
    ScriptedPrompt prompt;
    TempDir folder;
    // A source that cannot be read gives no room and shows no message, which leaves the reporting
    // to the caller's own copy step.
    EXPECT_FALSE(HasRoomToCopy(folder / u"missing.bin", folder / u"copy.bin"));
    EXPECT_TRUE(prompt.shown().empty());
}

}  // namespace
