// Open, run and open-with on the real main window in this process: the
// selection is made in the real file list, the copies are handed to a small
// editor registered for the tests' own file types, and every message is
// answered by the scripted prompt.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "app/LeftCopies.h"
#include "commands/CommandTable.h"
#include "commands/OpenCommand.h"
#include "commands/OpenWatchers.h"
#include "commands/TempCopies.h"
#include "engine/WipeFile.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainWindow.h"
#include "platform/Faults.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "tests/core/JobFixture.h"
#include "tests/win32/MainWindowOnce.h"
#include "tests/win32/PumpMessages.h"
#include "vault/VaultKey.h"
#include "win/ShellLaunch.h"

namespace {

constexpr uint64_t kLastYear = 133500000000000000ull;  // early 2024
constexpr wchar_t kGoEvent[] = L"VaultkeepTestEditorGo";
constexpr char kScrambledName[] = "0a1B2c3D4e5F6a7B8c9D0e1F.vxx";

platform::Path Folder(const platform::Path& path) { return path.substr(0, path.find_last_of(u'\\') + 1); }

platform::Path ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Folder(reinterpret_cast<const char16_t*>(path));
}

platform::Path EditorPath() { return ExecutableFolder() + platform::FromUtf8(VK_TEST_EDITOR_NAME); }

platform::Path U(const std::string& text) { return platform::FromUtf8(text); }

// -------------------------------------------------- the tests' file types --

struct FileType {
    const wchar_t* extension;
    std::u16string command;
};

std::vector<FileType> TestFileTypes() {
    const std::u16string editor = u"\"" + EditorPath() + u"\"";
    return {
        {L".vkedit", editor + u" append \"%1\""},
        {L".vkview", editor + u" view \"%1\""},
        {L".vkhold", editor + u" hold \"%1\""},
        {L".vkwhere", editor + u" where \"%1\""},
        {L".vklaunch", editor + u" launch \"%1\""},
        // The association names a program that is not there.
        {L".vkmissing", u"\"" + ExecutableFolder() + u"no-such-editor.exe\" \"%1\""},
    };
}

std::wstring ProgId(const wchar_t* extension) { return std::wstring(L"VaultkeepTest") + extension; }

void SetDefaultValue(HKEY root, const std::wstring& key, const std::u16string& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
}

void Register(HKEY root, const std::wstring& classes) {
    for (const FileType& type : TestFileTypes()) {
        const std::wstring progId = ProgId(type.extension);
        SetDefaultValue(root, classes + type.extension, std::u16string(progId.begin(), progId.end()));
        SetDefaultValue(root, classes + progId + L"\\shell\\open\\command", type.command);
    }
}

void Unregister(HKEY root, const std::wstring& classes) {
    for (const FileType& type : TestFileTypes()) {
        RegDeleteTreeW(root, (classes + type.extension).c_str());
        RegDeleteTreeW(root, (classes + ProgId(type.extension)).c_str());
    }
}

bool ClassesRootSees(const wchar_t* extension) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// The editor is the application of the tests' types for this user only, as
// long as the tests run. Wine's shell does not merge the user's classes into
// the classes root: there they are written to the classes root as well.
class RegisteredFileTypes : public ::testing::Environment {
public:
    void SetUp() override {
        Register(HKEY_CURRENT_USER, L"Software\\Classes\\");
        alsoClassesRoot_ = !ClassesRootSees(L".vkedit");
        if (alsoClassesRoot_) Register(HKEY_CLASSES_ROOT, L"");
    }
    void TearDown() override {
        Unregister(HKEY_CURRENT_USER, L"Software\\Classes\\");
        if (alsoClassesRoot_) Unregister(HKEY_CLASSES_ROOT, L"");
    }

private:
    bool alsoClassesRoot_ = false;
};

const auto* const g_registeredTypes = ::testing::AddGlobalTestEnvironment(new RegisteredFileTypes);

// ------------------------------------------- stand-ins for the chooser --

struct ChooserCall {
    std::u16string path;
    int show;
};
std::vector<ChooserCall> g_chooserCalls;

// As the shell's chooser does once the user has picked the editor: the
// editor runs as a child of this process, and the chooser returns.
void WINAPI ChooserStartingTheEditor(HWND, HINSTANCE, LPCWSTR path, int show) {
    g_chooserCalls.push_back({reinterpret_cast<const char16_t*>(path), show});
    std::wstring line = L"\"" + std::wstring(platform::W(EditorPath())) + L"\" append \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

void WINAPI ChooserLeftWithoutChoice(HWND, HINSTANCE, LPCWSTR path, int show) {
    g_chooserCalls.push_back({reinterpret_cast<const char16_t*>(path), show});
}

// Starts the editor with `mode` on `path`; with `wait` returns once that process has ended.
bool StartEditor(const wchar_t* mode, const std::wstring& path, bool wait) {
    std::wstring line = L"\"" + std::wstring(platform::W(EditorPath())) + L"\" " + mode + L" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (wait) WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// A chooser that hands the file on through a launcher: once it returns, no
// new child of this process is left to wait for.
void WINAPI ChooserHandingOverThroughALauncher(HWND, HINSTANCE, LPCWSTR path, int show) {
    g_chooserCalls.push_back({reinterpret_cast<const char16_t*>(path), show});
    StartEditor(L"launch", path, true);
}

// As the shell does for a file it hands to an application that was already
// running: it succeeds and gives no process to wait for.
ShellLaunch HandToARunningEditor(const platform::Path& path, const platform::Path&) {
    ShellLaunch launch;
    launch.started = StartEditor(L"hold", std::wstring(platform::W(path)), false);
    return launch;
}

// The same, where the test itself plays the application: it may write the
// copy once it was handed over.
std::atomic<bool> g_handedToTheTest{false};

ShellLaunch HandToTheTest(const platform::Path&, const platform::Path&) {
    g_handedToTheTest = true;
    ShellLaunch launch;
    launch.started = true;
    return launch;
}

bool HandedToTheTest() {
    return WaitUntil([] { return g_handedToTheTest.load(); }, 60000);
}

// ------------------------------------------------------------- the window --

bool WatchersEnded() {
    return WaitUntil([] { return RunningWatchers() == 0; }, 60000);
}

// The folder the shared window's tree shows: one subfolder and a file that
// no application opens.
TempDir& TreeDrive() {
    static TempDir drive;
    return drive;
}

HWND SharedMainWindow() {
    TempDir& drive = TreeDrive();
    if (!platform::FileExists(drive / u"later.vknone")) {
        CreateDirectoryW(platform::W(drive / u"Letters"), nullptr);
        WriteAll(drive / u"later.vknone", "not to be opened");
    }
    return MainWindowOnce(drive);
}

// The shell may show a message of its own when it finds no application for a
// file; a person would click it away. The prompt answers every message of
// the program, so any dialog box of this process is the shell's.
class ShellMessageCloser {
public:
    ShellMessageCloser() : thread_(CreateThread(nullptr, 0, &Run, this, 0, nullptr)) {}
    ~ShellMessageCloser() {
        stop_ = true;
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
    }
    ShellMessageCloser(const ShellMessageCloser&) = delete;
    ShellMessageCloser& operator=(const ShellMessageCloser&) = delete;

private:
    static BOOL CALLBACK CloseIfShellMessage(HWND window, LPARAM) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(className) == L"#32770")
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    static DWORD WINAPI Run(void* self) {
        while (!static_cast<ShellMessageCloser*>(self)->stop_) {
            EnumWindows(&CloseIfShellMessage, 0);
            Sleep(50);
        }
        return 0;
    }

    std::atomic<bool> stop_{false};
    HANDLE thread_;
};

void SetModified(const platform::Path& path, uint64_t time) {
    HANDLE handle = CreateFileW(platform::W(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FILETIME when{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    EXPECT_TRUE(SetFileTime(handle, &when, &when, &when));
    CloseHandle(handle);
}

platform::FileTimes TimesOf(const platform::Path& path) {
    platform::FileTimes times;
    platform::File file;
    if (file.OpenRead(path)) file.GetTimes(&times);
    return times;
}

// What the user sees of a file afterwards: its bytes and its modification time.
struct FileState {
    std::string bytes;
    uint64_t lastWrite = 0;
    uint32_t attributes = 0;
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && lastWrite == other.lastWrite && attributes == other.attributes;
    }
};

FileState StateOf(const platform::Path& path) {
    return {ReadAll(path), TimesOf(path).lastWrite, platform::GetAttributes(path)};
}

class OpenCommandTest : public JobFixture {
protected:
    void SetUp() override {
        // Before the fixture moves the temporary folder: the window outlives every test's folder.
        window_ = SharedMainWindow();
        JobFixture::SetUp();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(WatchersEnded());
        RestoreApplicationChooser();
        ReplaceShellOpen(nullptr);
        g_handedToTheTest = false;
        g_chooserCalls.clear();
        go_ = CreateEventW(nullptr, TRUE, FALSE, kGoEvent);
        ResetEvent(go_);
        g_explorer.currentFolder = drive.path();
    }

    void TearDown() override {
        SetEvent(go_);
        EXPECT_TRUE(WatchersEnded()) << "a watcher still waits";
        // What a failed test left watched must not follow the next one.
        EndWatchers();
        CloseHandle(go_);
        RestoreApplicationChooser();
        ReplaceShellOpen(nullptr);
        JobFixture::TearDown();
    }

    // A container holding `content` under the stored name `storedName`, on
    // the drive as `fileName` (a scrambled name, say), last changed a year ago.
    platform::Path MakeContainer(const std::u16string& storedName, const std::string& content,
                                 const std::u16string& fileName = u"") {
        const platform::Path plain = drive / storedName;
        WriteAll(plain, content);
        SetModified(plain, kLastYear);
        EXPECT_EQ(EncryptInPlace(plain), 0);
        const platform::Path container = drive / (fileName.empty() ? storedName : fileName);
        if (container != plain) {
            EXPECT_NE(MoveFileW(platform::W(plain), platform::W(container)), 0);
        }
        return container;
    }

    // Shows `folder` in the list and selects the rows of `paths`.
    void Select(const std::vector<platform::Path>& paths, const platform::Path& folder = u"") {
        g_fileList.FillList(folder.empty() ? drive.path() : folder);
        HWND list = g_fileList.hwnd();
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        for (const platform::Path& path : paths) {
            bool found = false;
            for (int i = 0; i < g_fileList.ItemCount(); ++i) {
                const FileListItem* record = g_fileList.ItemRecord(i);
                if (record && record->entry.path == path) {
                    ListView_SetItemState(list, i, LVIS_SELECTED, LVIS_SELECTED);
                    found = true;
                }
            }
            ASSERT_TRUE(found) << "no row for " << Printable(path);
        }
    }

    // Nothing of an opening is left in the temporary folder: no copy, no record.
    ::testing::AssertionResult NothingLeftInTheWorkFolder() {
        std::vector<std::u16string> names = ListNames(WorkFolder());
        if (names.empty()) return ::testing::AssertionSuccess();
        std::string list;
        for (const std::u16string& name : names) list += " " + Printable(name);
        return ::testing::AssertionFailure() << "left in the temporary folder:" << list;
    }

    std::vector<platform::Path> Records() {
        std::vector<platform::Path> records;
        for (const std::u16string& name : ListNames(WorkFolder()))
            if (name.size() > 4 && name.substr(name.size() - 4) == u".rec") records.push_back(WorkFolder() + name);
        return records;
    }

    // The messages shown so far, for a failure's explanation.
    std::string ShownMessages() {
        std::string texts;
        for (const ShownMessage& message : prompt.shown()) texts += " [" + Printable(message.text) + "]";
        return texts;
    }

    // Waits until the container holds `expected`. It is read only after its
    // time or size changed: a reader that kept it open all the time would
    // keep the put-back from replacing it.
    bool ContainerComesToHold(const platform::Path& container, const std::string& expected) {
        WIN32_FILE_ATTRIBUTE_DATA seen{};
        GetFileAttributesExW(platform::W(container), GetFileExInfoStandard, &seen);
        if (Decipher(container) == expected) return true;
        return WaitUntil(
            [&] {
                WIN32_FILE_ATTRIBUTE_DATA now{};
                if (!GetFileAttributesExW(platform::W(container), GetFileExInfoStandard, &now)) return false;
                if (CompareFileTime(&now.ftLastWriteTime, &seen.ftLastWriteTime) == 0 &&
                    now.nFileSizeLow == seen.nFileSizeLow)
                    return false;
                seen = now;
                return Decipher(container) == expected;
            },
            60000);
    }

    std::string StoredNameOf(const platform::Path& container) {
        std::u16string name;
        if (!ProbeContainer(container, &name, 260)) return "<not a container>";
        return Printable(name);
    }

    HWND window_ = nullptr;
    HANDLE go_ = nullptr;
};

// ------------------------------------------------------------------ Open --

TEST_F(OpenCommandTest, ChangedCopyIsEncryptedBackIntoTheSameContainerAndRemoved) {
    const platform::Path container = MakeContainer(u"Report.vkedit", "first draft", U(kScrambledName));
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(WatchersEnded());

    EXPECT_TRUE(platform::FileExists(container)) << "the container moved";
    // The editor appends the name it was given: the stored name, not a path of the program's making.
    EXPECT_EQ(Decipher(container), "first draft edited as Report.vkedit");
    EXPECT_EQ(StoredNameOf(container), "Report.vkedit");
    EXPECT_GT(TimesOf(container).lastWrite, kLastYear) << "the container has not the times of the saved copy";
    EXPECT_EQ(ListNames(drive.path()).size(), 2u) << "something besides the container and the configuration";
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    EXPECT_TRUE(prompt.shown().empty());
}

// An application left running after the program has ended must not keep
// the drive busy: it is started in the copy's folder, not on the drive.
TEST_F(OpenCommandTest, TheApplicationOfACopyWorksOutsideTheDrive) {
    const platform::Path container = MakeContainer(u"Notes.vkwhere", "notes", U(kScrambledName));
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(WatchersEnded());

    const std::string bytes = Decipher(container);
    const std::string mark = "notes edited in ";
    ASSERT_EQ(bytes.compare(0, mark.size(), mark), 0) << bytes;
    const std::string folder = bytes.substr(mark.size());
    const std::string driveRoot = platform::ToUtf8(drive.path());
    EXPECT_NE(platform::UpperCase(U(folder + "\\")).rfind(platform::UpperCase(U(driveRoot)), 0), 0u)
        << "the application works in " << folder << ", on the drive";
    EXPECT_EQ(platform::UpperCase(U(folder)).rfind(platform::UpperCase(WorkFolder()), 0), 0u)
        << "the application works in " << folder;
}

TEST_F(OpenCommandTest, UnchangedCopyLeavesTheContainerUntouched) {
    const platform::Path container = MakeContainer(u"Photo.vkview", "just looking", U(kScrambledName));
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(WatchersEnded());

    EXPECT_TRUE(StateOf(container) == before) << "the container was written";
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    EXPECT_TRUE(prompt.shown().empty());
}

// Two containers whose stored names are the same must not share one copy:
// each application's changes go back into its own container.
TEST_F(OpenCommandTest, ContainersWithTheSameStoredNameAreWatchedApart) {
    CreateDirectoryW(platform::W(drive / u"b"), nullptr);
    const platform::Path first = MakeContainer(u"Same.vkhold", "first", u"first.vxx");
    const platform::Path plain = drive / u"b\\Same.vkhold";
    WriteAll(plain, "second");
    ASSERT_EQ(EncryptInPlace(plain), 0);
    const platform::Path second = drive / u"second.vxx";
    ASSERT_NE(MoveFileW(platform::W(plain), platform::W(second)), 0);

    Select({first, second});
    RunCommand(command::kOpen);
    // Both applications hold their copies now; both watchers wait.
    EXPECT_EQ(RunningWatchers(), 2);
    EXPECT_EQ(Records().size(), 2u);
    SetEvent(go_);
    ASSERT_TRUE(WatchersEnded());

    EXPECT_EQ(Decipher(first), "first edited as Same.vkhold");
    EXPECT_EQ(Decipher(second), "second edited as Same.vkhold");
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    EXPECT_TRUE(prompt.shown().empty());
}

struct UnstartableCase {
    const char* storedName;
    const char* message;  // the message of its own, or "" for the system's text of `error`
    DWORD error;
};

std::ostream& operator<<(std::ostream& out, const UnstartableCase& c) { return out << c.storedName; }

class ApplicationCannotStart : public OpenCommandTest, public ::testing::WithParamInterface<UnstartableCase> {};

TEST_P(ApplicationCannotStart, TheCopyIsRemovedAtOnce) {
    ShellMessageCloser closer;
    const platform::Path container = MakeContainer(U(GetParam().storedName), "content");
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(WatchersEnded());

    EXPECT_TRUE(StateOf(container) == before);
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    ASSERT_EQ(prompt.shown().size(), 1u) << "the failure is not reported";
    const std::string shown = Printable(prompt.shown()[0].text);
    if (*GetParam().message != '\0') {
        EXPECT_EQ(shown, GetParam().message);
    } else {
        // The copy's path, then the system's own words.
        const std::string opening = "There was an error opening " + Printable(WorkFolder());
        const std::string reason = Printable(u"\\" + U(GetParam().storedName) + u".\n\nWindows message: " +
                                             platform::SystemMessage(GetParam().error));
        EXPECT_EQ(shown.compare(0, opening.size(), opening), 0) << shown;
        EXPECT_TRUE(shown.size() > reason.size() &&
                    shown.compare(shown.size() - reason.size(), reason.size(), reason) == 0)
            << shown;
    }
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep");
    EXPECT_EQ(prompt.shown()[0].owner, static_cast<platform::WindowRef>(window_));
}

INSTANTIATE_TEST_SUITE_P(Applications, ApplicationCannotStart,
                         ::testing::Values(UnstartableCase{"Missing.vkmissing", "The specified file was not found.",
                                                           ERROR_FILE_NOT_FOUND},
                                           // No application for the type: the system's reason, not silence.
                                           UnstartableCase{"Nothing.vknone", "", ERROR_NO_ASSOCIATION}));

TEST_F(OpenCommandTest, CancelledDecryptionStartsNoWatcherAndLeavesNoCopy) {
    class CancellingView : public JobView {
    public:
        int ShowEncryptProgress(CEncryptJob&) override { return 2; }
        int ShowDecryptProgress(CDecryptJob& job) override {
            job.Cancel();
            while (!job.Finished()) Sleep(5);
            return 2;
        }
    } view;
    const platform::Path container = MakeContainer(u"Report.vkedit", "content");
    const FileState before = StateOf(container);
    Select({container});
    SetJobView(&view);
    RunCommand(command::kOpen);
    SetJobView(nullptr);

    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_TRUE(StateOf(container) == before);
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

TEST_F(OpenCommandTest, PlainFileIsHandedToItsApplicationAndNotWatched) {
    const platform::Path plain = drive / u"notes.vkedit";
    WriteAll(plain, "plain");
    Select({plain});
    RunCommand(command::kOpen);
    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(plain) == "plain edited as notes.vkedit"; }, 60000))
        << "the application did not get the file";
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

struct RefusedCase {
    const char* name;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class RefusedFile : public OpenCommandTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, IsReportedAndLeftAlone) {
    ShellMessageCloser closer;
    const platform::Path path = drive / U(GetParam().name);
    if (std::string(GetParam().name) == "other vault.vxx")
        ASSERT_NE(CopyFileW(platform::W(SourceFile("tests/fixtures/fixed-key.vxx")), platform::W(path), FALSE), 0);
    else
        WriteAll(path, "plain bytes");
    const FileState before = StateOf(path);
    Select({path});
    RunCommand(command::kOpen);

    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), GetParam().text);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep");
    EXPECT_EQ(prompt.shown()[0].owner, static_cast<platform::WindowRef>(window_));
    EXPECT_TRUE(StateOf(path) == before);
    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile,
                         ::testing::Values(RefusedCase{"other vault.vxx",
                                                       "This type of file can not be run or opened."},
                                           // Any name holding the extension counts, wherever it stands.
                                           RefusedCase{"backup.vxx.old", "This type of file can not be run or opened."},
                                           RefusedCase{"data.vknone",
                                                       "There was an error opening the data file.  You may not have an "
                                                       "application on this computer that can run this file."}));

// ---------------------------------------------- files that run code --

struct RunsCodeCase {
    const char* name;
    const char16_t* fileName;  // the stored name of a container, or a plain file's name
    bool container;
    const char16_t* pathExt;  // the environment's list of program extensions
    int answer;
    const char* question;  // the question, with NAME for the name shown
    const char* contentAfter;
};

std::ostream& operator<<(std::ostream& out, const RunsCodeCase& c) { return out << c.name; }

class FileThatRunsCode : public OpenCommandTest, public ::testing::WithParamInterface<RunsCodeCase> {
protected:
    void SetUp() override {
        OpenCommandTest::SetUp();
        wchar_t saved[1024] = {};
        hadPathExt_ = GetEnvironmentVariableW(L"PATHEXT", saved, 1024) > 0;
        savedPathExt_ = saved;
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"PATHEXT", hadPathExt_ ? savedPathExt_.c_str() : nullptr);
        OpenCommandTest::TearDown();
    }

private:
    bool hadPathExt_ = false;
    std::wstring savedPathExt_;
};

constexpr char kRunsCodeQuestion[] =
    "NAME is a program, or a file that runs one.  Opening it runs it on this computer.\n\nDo you want to open it?";
constexpr char kReorderedQuestion[] =
    "The name of NAME holds characters that change the order in which it is shown: it may be another type of file "
    "than it seems, and opening it may run a program.\n\nDo you want to open it?";

// The name the list shows decides what the shell runs: the user is asked
// first, and No opens nothing and leaves no copy behind.
TEST_P(FileThatRunsCode, IsOpenedOnlyWhenTheUserSaysSo) {
    const RunsCodeCase& c = GetParam();
    SetEnvironmentVariableW(L"PATHEXT", platform::W(c.pathExt));
    platform::Path path;
    std::string shownName;
    if (c.container) {
        path = MakeContainer(c.fileName, "payload", U(kScrambledName));
        shownName = Printable(c.fileName);
    } else {
        path = drive / c.fileName;
        WriteAll(path, "payload");
        // The bidirectional control shows as '?'.
        std::u16string shown = path;
        std::replace(shown.begin(), shown.end(), u'\u202E', u'?');
        shownName = Printable(shown);
    }
    const FileState before = StateOf(path);
    Select({path});
    prompt.Answer(c.answer);
    RunCommand(command::kOpen);
    ASSERT_TRUE(WatchersEnded());

    ASSERT_FALSE(prompt.shown().empty()) << "opened without a question";
    std::string question = c.question;
    question.replace(question.find("NAME"), 4, shownName);
    EXPECT_EQ(Printable(prompt.shown()[0].text), question);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep");
    EXPECT_EQ(prompt.shown()[0].style, platform::kMbYesNo | platform::kMbIconWarning);
    EXPECT_EQ(prompt.shown()[0].owner, static_cast<platform::WindowRef>(window_));
    if (c.answer == platform::kIdNo) {
        EXPECT_EQ(prompt.shown().size(), 1u);
        EXPECT_TRUE(StateOf(path) == before) << "opened though the user said No";
    } else if (c.container) {
        EXPECT_EQ(Decipher(path), c.contentAfter);
    } else {
        EXPECT_TRUE(WaitUntil([&] { return ReadAll(path) == c.contentAfter; }, 60000)) << ReadAll(path);
    }
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileThatRunsCode,
    ::testing::Values(RunsCodeCase{"a program on the drive", u"setup.exe", false, u".COM;.EXE;.BAT", platform::kIdNo,
                                   kRunsCodeQuestion, nullptr},
                      RunsCodeCase{"a shortcut on the drive", u"Invoice.lnk", false, u"", platform::kIdNo,
                                   kRunsCodeQuestion, nullptr},
                      RunsCodeCase{"a script in a container", u"Invoice.js", true, u".COM;.EXE", platform::kIdNo,
                                   kRunsCodeQuestion, nullptr},
                      RunsCodeCase{"a program in a container", u"Tool.EXE", true, u".COM;.EXE", platform::kIdNo,
                                   kRunsCodeQuestion, nullptr},
                      // A type the system lists among its programs, answered Yes: it opens as any other.
                      RunsCodeCase{"a listed type in a container, Yes", u"Macro.vkedit", true, u".COM;.EXE;.VKEDIT",
                                   platform::kIdYes, kRunsCodeQuestion, "payload edited as Macro.vkedit"},
                      RunsCodeCase{"a listed type on the drive, Yes", u"macro.vkedit", false, u".VKEDIT",
                                   platform::kIdYes, kRunsCodeQuestion, "payload edited as macro.vkedit"},
                      // Listed as "notesexe.vkedit" would be "notes\u202Etidekv.exe" shown reversed.
                      RunsCodeCase{"a name that reorders itself", u"notes\u202Etxt.vkedit", false, u".EXE",
                                   platform::kIdNo, kReorderedQuestion, nullptr}));

struct VariableNameCase {
    const char* name;
    bool container;
    const char* message;  // the report; SYSTEM for the copy's path and the system's text
};

std::ostream& operator<<(std::ostream& out, const VariableNameCase& c) { return out << c.name; }

class NameLikeAVariable : public OpenCommandTest, public ::testing::WithParamInterface<VariableNameCase> {};

// "%NAME%" in a file name is part of the name; a shell that expands it would
// open another file, so such a name is not handed to it at all.
TEST_P(NameLikeAVariable, NeverOpensTheFileTheVariableNames) {
    ShellMessageCloser closer;
    SetEnvironmentVariableW(L"VKOPENTESTVAR", L"Other");
    const platform::Path other = drive / u"Other.vkedit";
    WriteAll(other, "other");
    platform::Path path;
    if (GetParam().container) {
        path = MakeContainer(u"%VKOPENTESTVAR%.vkedit", "mine", U(kScrambledName));
    } else {
        path = drive / u"%VKOPENTESTVAR%.vkedit";
        WriteAll(path, "mine");
    }
    const FileState before = StateOf(path);
    Select({path});
    RunCommand(command::kOpen);
    ASSERT_TRUE(WatchersEnded());
    // An application that was started would have edited the file by now.
    WaitUntil([] { return false; }, 2000);
    SetEnvironmentVariableW(L"VKOPENTESTVAR", nullptr);

    EXPECT_EQ(ReadAll(other), "other") << "the shell opened the file the variable names";
    EXPECT_TRUE(StateOf(path) == before);
    ASSERT_EQ(prompt.shown().size(), 1u) << ShownMessages();
    const std::string shown = Printable(prompt.shown()[0].text);
    if (std::string(GetParam().message) == "SYSTEM") {
        const std::string reason =
            Printable(u"\\%VKOPENTESTVAR%.vkedit.\n\nWindows message: " + platform::SystemMessage(ERROR_INVALID_NAME));
        EXPECT_TRUE(shown.size() > reason.size() &&
                    shown.compare(shown.size() - reason.size(), reason.size(), reason) == 0)
            << shown;
    } else {
        EXPECT_EQ(shown, GetParam().message);
    }
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

INSTANTIATE_TEST_SUITE_P(Files, NameLikeAVariable,
                         ::testing::Values(VariableNameCase{"plain file", false,
                                                            "There was an error opening the data file.  You may not "
                                                            "have an application on this computer that can run this "
                                                            "file."},
                                           VariableNameCase{"container", true, "SYSTEM"}));

TEST_F(OpenCommandTest, NothingSelectedAsksForAFile) {
    Select({});
    RunCommand(command::kOpen);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "You must select a file in the right window in order to run or open it.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Error");
    EXPECT_EQ(prompt.shown()[0].owner, static_cast<platform::WindowRef>(window_));
}

TEST_F(OpenCommandTest, AFolderIsEnteredAndTheRowsAfterItAreIgnored) {
    const platform::Path letters = TreeDrive() / u"Letters";
    ASSERT_TRUE(WaitUntil([&] { return g_dirTree.LookupItemQuietly(letters) != nullptr; }, 60000));
    Select({letters, TreeDrive() / u"later.vknone"}, TreeDrive().path());
    ASSERT_EQ(Printable(g_fileList.GetSelectedPaths().front()), Printable(letters))
        << "the folder is not the first row";
    RunCommand(command::kOpen);
    PumpPending();

    EXPECT_EQ(Printable(g_dirTree.SelectedPath()), Printable(letters));
    EXPECT_EQ(Printable(g_explorer.currentFolder), Printable(letters + u"\\"));
    // Opening the file after the folder would have reported that it has no application.
    EXPECT_TRUE(prompt.shown().empty());
}

// ------------------------------------------------------------- Open With --

TEST_F(OpenCommandTest, OpenWithActsOnlyOnASingleRow) {
    ReplaceApplicationChooser(&ChooserStartingTheEditor);
    const platform::Path first = MakeContainer(u"One.vkedit", "one");
    const platform::Path second = MakeContainer(u"Two.vkedit", "two");
    const FileState before = StateOf(first);
    Select({first, second});
    RunCommand(command::kOpenWith);

    EXPECT_TRUE(g_chooserCalls.empty());
    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_TRUE(StateOf(first) == before);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

TEST_F(OpenCommandTest, OpenWithHandsAPlainFileToTheChooserAndDoesNotWait) {
    ReplaceApplicationChooser(&ChooserStartingTheEditor);
    const platform::Path plain = drive / u"plain.txt";
    WriteAll(plain, "plain");
    Select({plain});
    RunCommand(command::kOpenWith);

    ASSERT_EQ(g_chooserCalls.size(), 1u);
    EXPECT_EQ(Printable(g_chooserCalls[0].path), Printable(plain));
    EXPECT_EQ(g_chooserCalls[0].show, 5);
    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(plain) == "plain edited as plain.txt"; }, 60000));
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

struct ChooserCase {
    const char* name;
    OpenAsRunDll chooser;  // null: the system has none, the open-file dialog stands in
    bool programChosen;
    const char* expected;  // the container's content afterwards
    // No process to wait for: the copy is watched until the program ends.
    bool watchedToTheEnd = false;
};

std::ostream& operator<<(std::ostream& out, const ChooserCase& c) { return out << c.name; }

class OpenWithChooser : public OpenCommandTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(OpenWithChooser, WaitsForTheChosenApplication) {
    const ChooserCase& c = GetParam();
    ReplaceApplicationChooser(c.chooser);
    if (!c.chooser && c.programChosen) prompt.AnswerFiles({EditorPath()});
    const platform::Path container = MakeContainer(u"Letter.txt", "dear", U(kScrambledName));
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpenWith);
    if (c.watchedToTheEnd) {
        EXPECT_EQ(RunningWatchers(), 1) << "the copy is not watched";
        EndWatchers();
    }
    ASSERT_TRUE(WatchersEnded());

    if (c.chooser) {
        ASSERT_EQ(g_chooserCalls.size(), 1u);
        EXPECT_EQ(Printable(FileNameOf(g_chooserCalls[0].path)), "Letter.txt");
        EXPECT_EQ(g_chooserCalls[0].path.compare(0, WorkFolder().size(), WorkFolder()), 0)
            << "the chooser got " << Printable(g_chooserCalls[0].path);
        EXPECT_EQ(g_chooserCalls[0].show, 5);
    } else {
        ASSERT_EQ(prompt.fileRequests().size(), 1u);
        EXPECT_EQ(Printable(prompt.fileRequests()[0].title), "Open With");
    }
    if (c.expected) {
        EXPECT_EQ(Decipher(container), c.expected);
        EXPECT_EQ(StoredNameOf(container), "Letter.txt");
    } else {
        EXPECT_TRUE(StateOf(container) == before);
    }
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    EXPECT_TRUE(prompt.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Choosers, OpenWithChooser,
                         ::testing::Values(ChooserCase{"the chooser starts the editor", &ChooserStartingTheEditor, true,
                                                       "dear edited as Letter.txt"},
                                           ChooserCase{"the chooser is left without a choice",
                                                       &ChooserLeftWithoutChoice, false, nullptr, true},
                                           ChooserCase{"no chooser, a program picked", nullptr, true,
                                                       "dear edited as Letter.txt"},
                                           ChooserCase{"no chooser, the dialog cancelled", nullptr, false, nullptr}));

// ------------------------------------- applications nothing can wait for --

struct NoProcessCase {
    const char* name;
    const char16_t* storedName;
    ShellOpenStandIn shellOpen;  // null: the system's shell
    OpenAsRunDll chooser;        // set: Open With through this chooser
};

std::ostream& operator<<(std::ostream& out, const NoProcessCase& c) { return out << c.name; }

class ApplicationWithoutAProcess : public OpenCommandTest, public ::testing::WithParamInterface<NoProcessCase> {};

// The user saves after the process the program could wait for has gone (or
// there never was one): the save still reaches the container.
TEST_P(ApplicationWithoutAProcess, TheSaveStillGoesBackIntoTheContainer) {
    const NoProcessCase& c = GetParam();
    ReplaceShellOpen(c.shellOpen);
    if (c.chooser) ReplaceApplicationChooser(c.chooser);
    const platform::Path container = MakeContainer(c.storedName, "memo", U(kScrambledName));
    const std::string saved = "memo edited as " + Printable(c.storedName);
    Select({container});
    RunCommand(c.chooser ? command::kOpenWith : command::kOpen);
    // The application has the copy; the user saves a while later.
    WaitUntil([] { return false; }, 2000);
    EXPECT_EQ(RunningWatchers(), 1) << "nothing follows the copy any more";
    SetEvent(go_);
    EXPECT_TRUE(ContainerComesToHold(container, saved))
        << "the user's save was lost: the container holds " << Decipher(container);
    EXPECT_EQ(RunningWatchers(), 1) << "the copy is no longer watched for the next save";

    // The program ends.
    EndWatchers();
    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_EQ(Decipher(container), saved);
    EXPECT_EQ(StoredNameOf(container), Printable(c.storedName));
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    EXPECT_TRUE(prompt.shown().empty()) << ShownMessages();
}

INSTANTIATE_TEST_SUITE_P(Applications, ApplicationWithoutAProcess,
                         ::testing::Values(NoProcessCase{"handed to an application already running", u"Memo.vkhold",
                                                         &HandToARunningEditor, nullptr},
                                           NoProcessCase{"a launcher that ends at once", u"Memo.vklaunch", nullptr,
                                                         nullptr},
                                           NoProcessCase{"open with, no new child", u"Memo.txt", nullptr,
                                                         &ChooserHandingOverThroughALauncher}));

struct EndCase {
    const char* name;
    bool saved;      // the application wrote the copy just before the end
    bool stillOpen;  // and still holds it open
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

class ProgramEndsWithACopyOpen : public OpenCommandTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEndsWithACopyOpen, TheSaveGoesBackAndAnOpenCopyIsOfferedAtTheNextStart) {
    const EndCase& c = GetParam();
    ReplaceShellOpen(&HandToTheTest);
    const platform::Path container = MakeContainer(u"Ledger.txt", "ledger", U(kScrambledName));
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(HandedToTheTest());
    ASSERT_EQ(RunningWatchers(), 1);
    const std::vector<TempCopy> copies = FindLeftTempCopies(KeyIdOf(g_vaultKey), drive.path());
    ASSERT_EQ(copies.size(), 1u);
    const platform::Path copy = copies[0].copy;
    if (c.saved) WriteAll(copy, "ledger balanced");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.stillOpen) {
        held = CreateFileW(platform::W(copy), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }

    EndWatchers();
    EXPECT_EQ(RunningWatchers(), 0);
    if (c.saved) {
        EXPECT_EQ(Decipher(container), "ledger balanced") << "the save made before the end was lost";
    } else {
        EXPECT_TRUE(StateOf(container) == before) << "an unchanged copy rewrote the container";
    }
    EXPECT_TRUE(prompt.shown().empty()) << ShownMessages();
    if (!c.stillOpen) {
        EXPECT_TRUE(NothingLeftInTheWorkFolder());
        return;
    }
    // Still open in its application: the copy stays, and the next start offers it.
    EXPECT_TRUE(platform::FileExists(copy)) << "a copy an application still has open was removed";
    EXPECT_EQ(Records().size(), 1u);
    CloseHandle(held);
    prompt.Answer(platform::kIdNo);
    OfferLeftCopies();
    EXPECT_EQ(prompt.shown().size(), 1u);
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndsWithACopyOpen,
                         ::testing::Values(EndCase{"saved, closed", true, false},
                                           EndCase{"saved, still open", true, true},
                                           EndCase{"unsaved, closed", false, false}));

// An application that keeps its document open is followed until it lets it go.
TEST_F(OpenCommandTest, ACopyWithoutAProcessIsLetGoWhenItsApplicationClosesIt) {
    ReplaceShellOpen(&HandToTheTest);
    const platform::Path container = MakeContainer(u"Sheet.txt", "cells", U(kScrambledName));
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(HandedToTheTest());
    const std::vector<TempCopy> copies = FindLeftTempCopies(KeyIdOf(g_vaultKey), drive.path());
    ASSERT_EQ(copies.size(), 1u);
    HANDLE held = CreateFileW(platform::W(copies[0].copy), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const char more[] = " and more cells";
    SetFilePointer(held, 0, nullptr, FILE_END);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(held, more, sizeof more - 1, &written, nullptr));
    FlushFileBuffers(held);
    EXPECT_TRUE(ContainerComesToHold(container, "cells and more cells"))
        << "a save while the document stays open was not put back";
    CloseHandle(held);

    EXPECT_TRUE(WatchersEnded()) << "the copy is still watched after its application let it go";
    EXPECT_EQ(Decipher(container), "cells and more cells");
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
    EXPECT_TRUE(prompt.shown().empty()) << ShownMessages();
}

// A save that cannot be put back (the drive is full) is reported once and
// kept; the next save goes in once the drive has room again.
TEST_F(OpenCommandTest, AfterAFailedPutBackTheNextSaveStillGoesIn) {
    ReplaceShellOpen(&HandToTheTest);
    const platform::Path container = MakeContainer(u"Diary.txt", "monday", U(kScrambledName));
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_TRUE(HandedToTheTest());
    const std::vector<TempCopy> copies = FindLeftTempCopies(KeyIdOf(g_vaultKey), drive.path());
    ASSERT_EQ(copies.size(), 1u);
    // The drive is full; the computer's disk, where the copy is, is not.
    platform::faults::FailWritesUnder(drive.path());
    WriteAll(copies[0].copy, "monday tuesday");
    auto copyKeptReported = [&] {
        return !prompt.shown().empty() && Printable(prompt.shown().back().text).rfind("The changes to ", 0) == 0;
    };
    EXPECT_TRUE(WaitUntil(copyKeptReported, 60000)) << "the failure was not reported" << ShownMessages();
    const size_t reports = prompt.shown().size();
    platform::faults::Reset();
    EXPECT_TRUE(StateOf(container) == before) << "a failed put-back changed the container";
    EXPECT_EQ(ReadAll(copies[0].copy), "monday tuesday") << "the save was lost";

    WriteAll(copies[0].copy, "monday tuesday wednesday");
    EXPECT_TRUE(ContainerComesToHold(container, "monday tuesday wednesday"))
        << "the next save did not go back: " << Decipher(container);
    EndWatchers();
    EXPECT_EQ(prompt.shown().size(), reports) << "reported again:" << ShownMessages();
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

// ------------------------------------------- copies that must not be lost --

TEST_F(OpenCommandTest, ACopyThatCannotBeEncryptedBackIsKeptAndOfferedAtTheNextStart) {
    const platform::Path container = MakeContainer(u"Draft.vkhold", "draft", U(kScrambledName));
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpen);
    ASSERT_EQ(RunningWatchers(), 1);
    // The drive fills up while the application has the copy.
    platform::faults::FailWritesFrom(1);
    SetEvent(go_);
    ASSERT_TRUE(WatchersEnded());
    platform::faults::Reset();

    EXPECT_TRUE(StateOf(container) == before) << "a failed encryption changed the container";
    ASSERT_EQ(Records().size(), 1u);
    ASSERT_FALSE(prompt.shown().empty());
    const ShownMessage& kept = prompt.shown().back();
    const std::vector<TempCopy> left = FindLeftTempCopies(KeyIdOf(g_vaultKey), drive.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReadAll(left[0].copy), "draft edited as Draft.vkhold") << "the user's changes are lost";
    EXPECT_EQ(Printable(kept.text), Printable(u"The changes to " + container +
                                              u" could not be encrypted back into it.  The decrypted "
                                              u"copy is kept in " +
                                              left[0].copy +
                                              u", and Vaultkeep offers it again the next time it "
                                              u"starts."));
    EXPECT_EQ(Printable(kept.caption), "Vaultkeep Error");

    // The next start, after the login.
    prompt.Clear();
    prompt.Answer(platform::kIdYes);
    OfferLeftCopies();
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), Printable(u"A decrypted copy of " + container +
                                                           u" was left in the temporary folder when Vaultkeep "
                                                           u"last ended:\n\n" +
                                                           left[0].copy +
                                                           u"\n\nIt may hold changes that are not in the encrypted "
                                                           u"file.  Do you want to encrypt the copy back into " +
                                                           container + u"?  Choose No to remove the copy."));
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep");
    EXPECT_EQ(prompt.shown()[0].style, platform::kMbYesNo | platform::kMbIconQuestion);
    EXPECT_EQ(Decipher(container), "draft edited as Draft.vkhold");
    EXPECT_EQ(StoredNameOf(container), "Draft.vkhold");
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

struct LeftCopyCase {
    const char* name;
    int answer;
    bool copyExists;
    bool otherVault;
    const char* containerAfter;
    bool asked;
    bool leftAlone;  // record and copy still there afterwards
};

std::ostream& operator<<(std::ostream& out, const LeftCopyCase& c) { return out << c.name; }

class LeftCopy : public OpenCommandTest, public ::testing::WithParamInterface<LeftCopyCase> {};

// A crash between the decryption and the application's end leaves a copy
// and its record; the next start of the same vault deals with it.
TEST_P(LeftCopy, IsEncryptedBackOrRemovedAsTheUserAnswers) {
    const LeftCopyCase& c = GetParam();
    const platform::Path container = MakeContainer(u"Plan.txt", "old plan", U(kScrambledName));
    TempCopy copy;
    ASSERT_EQ(PrepareTempCopy(container, u"Plan.txt", &copy), PrepareResult::kReady);
    if (c.copyExists) WriteAll(copy.copy, "new plan");
    if (c.otherVault) {
        // The same temporary folder serves every drive used on this computer.
        g_vaultKey.fileKey[0] ^= 0xFF;
    }
    prompt.Answer(c.answer);
    OfferLeftCopies();
    if (c.otherVault) g_vaultKey.fileKey[0] ^= 0xFF;

    EXPECT_EQ(prompt.shown().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(Decipher(container), c.containerAfter);
    EXPECT_EQ(platform::FileExists(copy.record), c.leftAlone);
    EXPECT_EQ(platform::FileExists(copy.copy), c.leftAlone && c.copyExists);
    if (!c.leftAlone) {
        EXPECT_TRUE(NothingLeftInTheWorkFolder());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LeftCopy,
    ::testing::Values(LeftCopyCase{"Yes", platform::kIdYes, true, false, "new plan", true, false},
                      LeftCopyCase{"No", platform::kIdNo, true, false, "old plan", true, false},
                      // A decryption that never finished: nothing of the user's to ask about.
                      LeftCopyCase{"no copy", platform::kIdYes, false, false, "old plan", false, false},
                      LeftCopyCase{"another vault's copy", platform::kIdYes, true, true, "old plan", false, true}));

TEST(WipeFile, OverwritesTheBytesBeforeTheFileIsDeleted) {
    TempDir folder;
    const platform::Path copy = folder / u"copy.txt";
    const platform::Path otherName = folder / u"same data.txt";
    WriteAll(copy, "secret plain text");
    SetFileAttributesW(platform::W(copy), FILE_ATTRIBUTE_READONLY);
    // A second name for the same data shows what is left on the disk once the copy is deleted.
    ASSERT_NE(CreateHardLinkW(platform::W(otherName), platform::W(copy), nullptr), 0);

    EXPECT_TRUE(WipeFile(copy));
    EXPECT_FALSE(platform::FileExists(copy));
    EXPECT_EQ(ReadAll(otherName), std::string(17, '\0'));
}

TEST_F(OpenCommandTest, ACopyStillHeldByAnApplicationKeepsItsRecord) {
    const platform::Path container = MakeContainer(u"Busy.txt", "busy");
    TempCopy copy;
    ASSERT_EQ(PrepareTempCopy(container, u"Busy.txt", &copy), PrepareResult::kReady);
    WriteAll(copy.copy, "busy");
    HANDLE held =
        CreateFileW(platform::W(copy.copy), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(RemoveTempCopy(copy));
    EXPECT_EQ(ReadAll(copy.copy).size(), 0u) << "read while held";
    CloseHandle(held);
    EXPECT_EQ(ReadAll(copy.copy), "busy");
    EXPECT_TRUE(platform::FileExists(copy.record)) << "the copy could not be found again";

    EXPECT_TRUE(RemoveTempCopy(copy));
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

// Names that climb out of the copy's folder, name a device or end where
// Windows would cut them.
class UnusableStoredName : public OpenCommandTest, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(UnusableStoredName, IsRefused) {
    const std::u16string storedName = GetParam();
    const platform::Path container = MakeContainer(u"x.txt", "content");
    ASSERT_TRUE(RewriteStoredName(container, storedName));
    const FileState before = StateOf(container);
    Select({container});
    RunCommand(command::kOpen);

    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              Printable(u"The encrypted file " + container + u" can not be opened: the file name stored in it (" +
                        storedName + u") can not be used for a file."));
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Error");
    EXPECT_TRUE(StateOf(container) == before);
    EXPECT_EQ(RunningWatchers(), 0);
    EXPECT_TRUE(NothingLeftInTheWorkFolder());
}

INSTANTIATE_TEST_SUITE_P(Names, UnusableStoredName,
                         ::testing::Values(u"..\\..\\escape.txt", u"CON.txt", u"lpt1", u"letter.txt."));

}  // namespace
