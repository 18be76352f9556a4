// The window's commands over a drive made by another program
// (tools/forge_drive.py, run by tests/cli/hostile_drive.py, which names the
// forged box in VAULTKEEP_FORGED_BOX). Each test copies the drive into a box
// of its own, beside an "outside" folder and the folder Decrypt To chooses:
// nothing in the box but the drive, that folder and the temporary folder may
// change, every refused container stays as it was and is named in a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "commands/CommandTable.h"
#include "engine/ScrambledName.h"
#include "tests/win32/CommandWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// One container listed in forged.txt: the folder it sits in under the drive, its file name on
// disk, its kind, and the stored name decoded from the hex field.
struct ForgedContainer {
    std::u16string folder;  // "" or "docs"
    std::u16string diskName;
    std::string kind;  // "sound", "hostile" or "edge"
    std::u16string stored;
};

// The parsed forged.txt: two-field lines become facts (the password, serial, sectors_per_cluster
// and clusters), and five-field "container" lines become containers.
struct Forged {
    std::map<std::string, std::string> facts;
    std::vector<ForgedContainer> containers;
};

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Reads four hex digits per character, low byte first, so "4100" gives 0x41 | 0x00 << 8, the
// letter A; a trailing group shorter than four digits is dropped.
std::u16string FromHexUtf16(const std::string& hex) {
    std::u16string text;
    for (size_t i = 0; i + 3 < hex.size(); i += 4) {
        const unsigned low = std::stoul(hex.substr(i, 2), nullptr, 16);
        const unsigned high = std::stoul(hex.substr(i + 2, 2), nullptr, 16);
        text += static_cast<char16_t>(low | (high << 8));
    }
    return text;
}

platform::Path ForgedBox() {
    wchar_t value[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"VAULTKEEP_FORGED_BOX", value, 1024);
    // A zero result means the variable is unset; a result of 1024 or more means it did not fit the
    // buffer. Both give an empty path, which SetUp treats as a reason to skip.
    if (n == 0 || n >= 1024) return platform::Path();
    platform::Path box(reinterpret_cast<const char16_t*>(value));
    if (box.back() != u'\\') box += u'\\';
    return box;
}

// Fills `forged` from the box's forged.txt and reports whether it holds at least one container and
// a password; a missing file reads as no lines and so fails.
bool ReadForged(const platform::Path& box, Forged* forged) {
    std::ifstream in(fs::path(std::wstring(box.begin(), box.end())) / "forged.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        // getline yields no field after a final tab, so an empty last field (an empty stored name,
        // for instance) is added by hand to keep the field count at five.
        if (!line.empty() && line.back() == '\t') fields.push_back("");
        if (fields.size() == 2) forged->facts[fields[0]] = fields[1];
        if (fields.size() == 5 && fields[0] == "container")
            forged->containers.push_back({Widen(fields[1]), Widen(fields[2]), fields[3], FromHexUtf16(fields[4])});
    }
    return !forged->containers.empty() && forged->facts.count("password") == 1;
}

// Kind, size, time and content of everything in the box outside the folders
// the program may write.
std::map<std::wstring, std::string> Snapshot(const platform::Path& box) {
    std::map<std::wstring, std::string> seen;
    const fs::path root(std::wstring(box.begin(), box.end()));
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(root);
        const std::wstring top = relative.begin()->wstring();
        // The drive, out and tmp folders are the ones the commands may write, so their whole
        // subtrees are skipped rather than entered.
        if (top == L"drive" || top == L"out" || top == L"tmp") {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(it->path().wstring().c_str(), GetFileExInfoStandard, &data);
        std::ostringstream entry;
        // Attributes, the low size word and the last-write time make up the entry; a file also
        // gets its bytes, so a rewrite of the same length still shows.
        entry << data.dwFileAttributes << "/" << data.nFileSizeLow << "/" << data.ftLastWriteTime.dwLowDateTime << "/"
              << data.ftLastWriteTime.dwHighDateTime;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const std::wstring w = it->path().wstring();
            entry << "/" << ReadAll(platform::Path(w.begin(), w.end()));
        }
        seen[relative.wstring()] = entry.str();
    }
    return seen;
}

// The files in the temporary folder, which nothing refused may leave there.
std::vector<std::wstring> FilesBelow(const platform::Path& folder) {
    std::vector<std::wstring> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fs::path(std::wstring(folder.begin(), folder.end())), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory()) files.push_back(it->path().wstring());
    return files;
}

// Each test starts from a fresh copy of the forged drive, logged in with its password, with the
// file list filled from the drive root and the prompt's record emptied.
class HostileDriveTest : public CommandWindowTest {
protected:
    void SetUp() override {
        CommandWindowTest::SetUp();
        const platform::Path forgedBox = ForgedBox();
        if (forgedBox.empty()) GTEST_SKIP() << "run by tests/cli/hostile_drive.py, which forges the drive";
        ASSERT_TRUE(ReadForged(forgedBox, &forged)) << "no forged.txt in " << Printable(forgedBox);

        std::error_code ec;
        const fs::path from(std::wstring(forgedBox.begin(), forgedBox.end()));
        const fs::path to(std::wstring(box.path().begin(), box.path().end()));
        // Only drive and outside are copied, so edits made by one test never reach the forged box
        // the next test copies from.
        for (const char* folder : {"drive", "outside"}) {
            fs::copy(from / folder, to / folder, fs::copy_options::recursive, ec);
            ASSERT_FALSE(ec) << "copying the forged " << folder << ": " << ec.message();
        }
        ASSERT_TRUE(platform::CreateFolder(box / u"out"));
        ASSERT_TRUE(platform::CreateFolder(box / u"tmp"));
        // root keeps its trailing backslash, which PathOf and the tree lookup below rely on.
        root = box / u"drive\\";
        UseTempFolder(box / u"tmp\\");

        // A new process on the forged drive, logged in with its password.
        ResetProcessState(root);
        platform::VolumeFacts facts;
        // The serial is read as hex and the cluster figures as decimal; together with the root
        // they must rebuild the key the forged configuration was made with, or LoginCheck fails.
        facts.serialNumber = static_cast<uint32_t>(std::stoul(forged.facts["serial"], nullptr, 16));
        facts.sectorsPerCluster = static_cast<uint32_t>(std::stoul(forged.facts["sectors_per_cluster"]));
        facts.totalClusters = static_cast<uint32_t>(std::stoul(forged.facts["clusters"]));
        g_config.BuildConfigKey(root, facts);
        ASSERT_TRUE(LoginCheck(Widen(forged.facts["password"]))) << "the forged configuration does not open";
        OpenSession(g_vaultKey);

        // Every container's bytes are kept before any command runs, so ExpectRefused can compare
        // against them later.
        for (const ForgedContainer& c : forged.containers) original[PathOf(c)] = ReadAll(PathOf(c));
        before = Snapshot(box.path());

        g_dirTree.Clear();
        // The tree root is given without its trailing backslash, while the lookup below passes
        // root with it.
        g_dirTree.SetRootPath(root.substr(0, root.size() - 1));
        ASSERT_TRUE(g_dirTree.Rescan());
        PumpPending();
        ASSERT_NE(g_dirTree.FindItemByPath(root, g_dirTree.rootItem()), nullptr);
        PumpPending();
        SyncCurrentFolder();
        Refill();
        // Clearing here keeps messages raised while setting up out of the tests' message checks.
        prompt.Clear();
    }

    // The command as the toolbar starts it.
    void RunCode(int code) {
        // The command must have finished by the time RunCommand returns, since checks follow
        // straight after; the pump then delivers anything it posted.
        RunCommand(code);
        EXPECT_FALSE(IsCommandBusy());
        PumpPending();
    }

    platform::Path PathOf(const ForgedContainer& c) const {
        // For example, folder "docs" and disk name N give root + "docs\" + N; an empty folder
        // gives root + N.
        return c.folder.empty() ? root + c.diskName : root + c.folder + u"\\" + c.diskName;
    }

    // The rows of these containers (by their disk path), and only them.
    void SelectPaths(const std::vector<platform::Path>& paths) {
        // Index -1 clears the selection and focus of every row first, so only the given paths end
        // up selected.
        ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const platform::Path& path : paths) {
            int found = -1;
            // When two rows carry the same path, the later row is selected; an ASSERT failure
            // leaves only this helper, not the test.
            for (int i = 0; i < g_fileList.ItemCount(); ++i)
                if (const FileListItem* record = g_fileList.ItemRecord(i))
                    if (record->entry.path == path) found = i;
            ASSERT_NE(found, -1) << "no row for " << Printable(path);
            ListView_SetItemState(g_fileList.hwnd(), found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        SetFocus(g_fileList.hwnd());
    }

    // Only containers directly in the drive root, since the file list shows only the current
    // folder.
    std::vector<ForgedContainer> InRoot(const std::string& kind) const {
        std::vector<ForgedContainer> found;
        for (const ForgedContainer& c : forged.containers)
            if (c.kind == kind && c.folder.empty()) found.push_back(c);
        return found;
    }

    std::string AllMessages() const {
        std::string text;
        for (const ShownMessage& shown : prompt.shown())
            text += "[" + Printable(shown.caption) + "] " + Printable(shown.text) + "\n";
        return text;
    }

    // Nothing outside the drive and the chosen folder changed.
    void ExpectOutsideUntouched() {
        const std::map<std::wstring, std::string> after = Snapshot(box.path());
        // The check runs both ways: every earlier entry must be unchanged, and no new entry may
        // appear outside the writable folders.
        for (const auto& entry : before) {
            const auto found = after.find(entry.first);
            EXPECT_TRUE(found != after.end() && found->second == entry.second)
                << "outside the drive, " << Printable(platform::Path(entry.first.begin(), entry.first.end()))
                << " was changed or removed";
        }
        for (const auto& entry : after)
            EXPECT_TRUE(before.count(entry.first))
                << "outside the drive, " << Printable(platform::Path(entry.first.begin(), entry.first.end()))
                << " was made";
    }

    // Each refused container as it was, each named in a message when `named`.
    void ExpectRefused(const std::vector<ForgedContainer>& refused, bool named) {
        const std::string messages = AllMessages();
        for (const ForgedContainer& c : refused) {
            const platform::Path path = PathOf(c);
            // Byte-for-byte equality with the copy taken in SetUp; a rename, re-encryption or
            // truncation would all differ.
            EXPECT_EQ(ReadAll(path), original[path])
                << "the container " << Printable(c.diskName) << " (stored name " << Printable(c.stored) << ") changed";
            if (named)
                EXPECT_NE(messages.find(Printable(c.diskName)), std::string::npos)
                    << "no message names " << Printable(c.diskName) << "\n"
                    << messages;
        }
    }

    std::vector<platform::Path> Paths(const std::vector<ForgedContainer>& containers) const {
        std::vector<platform::Path> paths;
        for (const ForgedContainer& c : containers) paths.push_back(PathOf(c));
        return paths;
    }

    // Selects every hostile container of the root and the sound one; gives
    // the sound one's plain bytes.
    std::string SelectHostileAndSound(std::vector<ForgedContainer>* hostile, ForgedContainer* sound) {
        *hostile = InRoot("hostile");
        *sound = InRoot("sound").front();
        // Deciphered before any command runs, while the sound container is still intact, to give
        // the expected plain bytes.
        const std::string soundBytes = Decipher(PathOf(*sound));
        std::vector<platform::Path> selected = Paths(*hostile);
        selected.push_back(PathOf(*sound));
        SelectPaths(selected);
        return soundBytes;
    }

    TempDir box;
    platform::Path root;
    Forged forged;
    std::map<platform::Path, std::string> original;
    std::map<std::wstring, std::string> before;
};

TEST_F(HostileDriveTest, DecryptInPlaceRefusesEveryHostileNameAndDecryptsTheSoundOne) {
    std::vector<ForgedContainer> hostile;
    ForgedContainer sound;
    const std::string soundBytes = SelectHostileAndSound(&hostile, &sound);
    RunCode(command::kDecrypt);

    // Decrypting in place writes the plain file into the root under its stored name, not its disk
    // name.
    EXPECT_EQ(ReadAll(root + sound.stored), soundBytes);
    ExpectRefused(hostile, true);
    ExpectOutsideUntouched();
}

TEST_F(HostileDriveTest, DecryptToRefusesEveryHostileNameAndWritesOnlyIntoTheChosenFolder) {
    std::vector<ForgedContainer> hostile;
    ForgedContainer sound;
    const std::string soundBytes = SelectHostileAndSound(&hostile, &sound);
    // The folder dialog that Decrypt To opens is answered with the out folder.
    prompt.AnswerFolder(box / u"out");
    RunCode(command::kDecryptTo);

    EXPECT_EQ(ReadAll(box / (u"out\\" + sound.stored)), soundBytes);
    ExpectRefused(hostile, true);
    ExpectOutsideUntouched();
}

// Nothing selected: the whole drive, folders included, is mirrored.
TEST_F(HostileDriveTest, DecryptToOfTheWholeDriveRefusesHostileNamesAtEveryDepth) {
    // With nothing selected, the command takes the whole drive.
    ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    prompt.AnswerFolder(box / u"out");
    RunCode(command::kDecrypt);

    std::vector<ForgedContainer> hostile;
    for (const ForgedContainer& c : forged.containers)
        if (c.kind == "hostile") hostile.push_back(c);
    ExpectRefused(hostile, true);
    for (const ForgedContainer& c : forged.containers)
        if (c.kind == "sound")
            EXPECT_EQ(ReadAll(box / u"out\\" + (c.folder.empty() ? u"" : c.folder + u"\\") + c.stored),
                      Decipher(PathOf(c)))
                << Printable(c.stored) << " was not decrypted into the chosen folder";
    ExpectOutsideUntouched();
}

TEST_F(HostileDriveTest, OpenRefusesEachHostileNameAndLeavesNoCopy) {
    for (const ForgedContainer& c : InRoot("hostile")) {
        // Messages are cleared for each container, so the message check sees only that container's
        // refusal.
        prompt.Clear();
        SelectPaths({PathOf(c)});
        RunCode(command::kOpen);
        ExpectRefused({c}, true);
        // The temporary folder must be empty again after each refused open, not just at the end.
        EXPECT_TRUE(FilesBelow(box / u"tmp\\").empty()) << "a copy of " << Printable(c.diskName) << " was left";
    }
    ExpectOutsideUntouched();
}

// Containers already: Encrypt passes over them and encrypts the plain file.
TEST_F(HostileDriveTest, EncryptLeavesHostileContainersAsTheyAre) {
    std::vector<platform::Path> selected = Paths(InRoot("hostile"));
    // A plain file placed in the root by the forged drive; Encrypt must still handle it alongside
    // the containers it passes over.
    selected.push_back(root + u"plain.txt");
    SelectPaths(selected);
    RunCode(command::kEncrypt);

    // Encrypt need not name the containers it passes over, so only their bytes are checked.
    ExpectRefused(InRoot("hostile"), false);
    // The drive scrambles names.
    std::u16string stored;
    // The new container is found under the scrambled form of the plain name, and its header must
    // hold "plain.txt" as the stored name.
    EXPECT_TRUE(ProbeContainer(root + ScrambledFileName(u"plain.txt"), &stored, 260) && stored == u"plain.txt")
        << "the plain file was not encrypted\n"
        << AllMessages();
    EXPECT_FALSE(platform::FileExists(root + u"plain.txt"));
    ExpectOutsideUntouched();
}

// A container with a hostile stored name is renamed by its row: the new name
// goes into its header and onto the disk, inside its folder.
TEST_F(HostileDriveTest, RenameGivesAHostileContainerASoundNameInItsFolder) {
    // Each hostile container in turn is edited through its list row, as the user would edit it.
    const std::vector<ForgedContainer> hostile = InRoot("hostile");
    int renamed = 0;
    for (const ForgedContainer& c : hostile) {
        const platform::Path path = PathOf(c);
        int row = -1;
        for (int i = 0; i < g_fileList.ItemCount(); ++i)
            if (const FileListItem* record = g_fileList.ItemRecord(i))
                if (record->entry.path == path) row = i;
        ASSERT_NE(row, -1) << Printable(c.diskName);
        SetFocus(g_fileList.hwnd());
        HWND edit = ListView_EditLabel(g_fileList.hwnd(), row);
        ASSERT_NE(edit, nullptr);
        // The count starts at 1, so every container gets a different name (renamed-1.txt,
        // renamed-2.txt and so on) and no rename meets an existing file.
        const std::string number = std::to_string(++renamed);
        const std::u16string name = u"renamed-" + std::u16string(number.begin(), number.end()) + u".txt";
        SetWindowTextW(edit, platform::W(name));
        // Enter in the label edit commits the edit, which sends the rename through the list's
        // end-of-edit handling.
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        PumpPending();
        std::u16string stored;
        // The drive scrambles names: the disk name follows the new stored name.
        EXPECT_TRUE(ProbeContainer(root + ScrambledFileName(name), &stored, 260) && stored == name)
            << Printable(c.diskName) << " was not renamed to " << Printable(name) << "\n"
            << AllMessages();
        // The rename changed a disk path, so the rows are rebuilt before the next container's row
        // is looked up.
        Refill();
    }
    ExpectOutsideUntouched();
}

// The rename refuses a hostile new name for a sound container.
TEST_F(HostileDriveTest, RenameRefusesHostileNewNames) {
    const ForgedContainer sound = InRoot("sound").front();
    const platform::Path path = PathOf(sound);
    // Each of these names has to be refused for the sound container.
    for (const char16_t* name : {u"..\\x", u"../x", u"CON", u"nul.txt", u"a\u202etxt.exe", u"trailing."}) {
        int row = -1;
        for (int i = 0; i < g_fileList.ItemCount(); ++i)
            if (const FileListItem* record = g_fileList.ItemRecord(i))
                if (record->entry.path == path) row = i;
        ASSERT_NE(row, -1);
        SetFocus(g_fileList.hwnd());
        HWND edit = ListView_EditLabel(g_fileList.hwnd(), row);
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, platform::W(name));
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        PumpPending();
        // The stored name lives in the container's header, so unchanged bytes show the rename was
        // refused; a changed disk name would make the read fail.
        EXPECT_EQ(ReadAll(path), original[path]) << "renamed to " << Printable(name);
        Refill();
    }
    ExpectOutsideUntouched();
}

TEST_F(HostileDriveTest, DeleteRemovesHostileContainersFromTheDriveOnly) {
    const std::vector<ForgedContainer> hostile = InRoot("hostile");
    SelectPaths(Paths(hostile));
    // The delete confirmation is answered Yes ahead of time.
    prompt.Answer(platform::kIdYes);
    RunCode(command::kDelete);
    for (const ForgedContainer& c : hostile)
        EXPECT_FALSE(platform::FileExists(PathOf(c))) << Printable(c.diskName) << " is still there\n" << AllMessages();
    ExpectOutsideUntouched();
}

}  // namespace
