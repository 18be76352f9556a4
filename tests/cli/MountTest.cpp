// `vaultkeep mount` run as a user runs it, on a vault set up in a temporary
// folder, read and written through the kernel with ordinary file calls, and
// checked against what the core and `vaultkeep decrypt` find on the drive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/ScrambledName.h"
#include "platform/Text.h"
#include "tests/core/VaultFixture.h"
#include "vault/VaultKey.h"

namespace {

using platform::Path;

const platform::VolumeFacts kFacts{0x1234ABCD, 8, 424242};
// The same figures as kFacts, as separate argument words for execv.
const char* const kFigures[] = {"--volume-serial", "1234-ABCD", "--sectors-per-cluster", "8", "--clusters", "424242"};

std::string Utf8(const Path& path) { return platform::ToUtf8(path); }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixed seed gives the same bytes on every call, so a test can write the same data twice; each
// byte is the low 8 bits of one 32-bit draw.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A folder's entry names in UTF-8, sorted and without duplicates, so whole listings can be
// compared at once.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const std::u16string& name : ListNames(platform::FromUtf8(folder))) names.insert(Utf8(name));
    return names;
}

// The stream is closed before good() is read, so an error on the final flush counts as a failure
// too.
bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return out.good();
}

// The mount needs read and write access to /dev/fuse, and fusermount3 on the PATH, which the tests
// also use to unmount.
bool MountAvailable() {
    return access("/dev/fuse", R_OK | W_OK) == 0 && std::system("command -v fusermount3 >/dev/null 2>&1") == 0;
}

class MountTest : public VaultFixture {
protected:
    void SetUp() override {
        // The skip comes before VaultFixture::SetUp, so on a machine without FUSE no vault is
        // made.
        if (!MountAvailable()) GTEST_SKIP() << "no /dev/fuse or no fusermount3 here: the mount cannot be tried";
        VaultFixture::SetUp();
        g_config.BuildConfigKey(drive.path(), kFacts);
        SetUpVault(u"secret12", u"Rumpelstiltskin");
        mountPoint = Utf8(work / u"mnt");
        // The mount point is in the test's own work folder, with mode 0700 so only the user can
        // enter it.
        mkdir(mountPoint.c_str(), 0700);
        platform::CreateFolder(temp);
    }

    void TearDown() override {
        // Unmount ends a mount the test left running. The mountPoint check keeps fusermount3 from
        // being run with an empty path when SetUp skipped.
        Unmount();
        // A mount killed by a failing test is no longer connected, and stat()
        // no longer tells that it is there.
        if (!mountPoint.empty()) DetachMountPoint();
        VaultFixture::TearDown();
    }

    // A vault whose containers keep their plain names on disk.
    void UseVaultWithoutScrambling() {
        // Removes the configuration SetUpVault made and writes another: a fresh file key, then
        // new-vault defaults with false, the plain-name vault the Plain case of MountWriteTest
        // checks. FirstRunSetup must end with kNone.
        Restart();
        platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
        platform::RemoveFile(g_config.FilePath());
        g_config.BuildConfigKey(drive.path(), kFacts);
        ASSERT_TRUE(GenerateFileKey());
        g_config.SetNewVaultDefaults(false);
        g_config.setQuestion(u"What is the name of your childhood best friend?");
        ASSERT_EQ(FirstRunSetup(u"secret12", u"Rumpelstiltskin").ending, CredentialOutcome::kNone);
    }

    // Runs the built vaultkeep with the password on standard input; returns
    // its exit code, with its standard error in `err`.
    int Run(std::vector<std::string> arguments, std::string* err = nullptr, pid_t* background = nullptr) {
        const std::string in = Utf8(work / u"in");
        // Each run gets its own output file, numbered by `runs`, so a mount running in the
        // background keeps its log while later commands run.
        const std::string errPath = Utf8(work / (u"err" + platform::FromUtf8(std::to_string(runs++))));
        WriteFile(in, "secret12\n");
        std::vector<std::string> words = {VAULTKEEP_BINARY, "--password-stdin", "--drive", Utf8(drive.path())};
        words.insert(words.end(), std::begin(kFigures), std::end(kFigures));
        words.insert(words.end(), arguments.begin(), arguments.end());
        // In the child, TMPDIR is set, standard input comes from the password file, and standard
        // output shares the file with standard error; if execv fails the child ends with 127
        // through _exit, which skips the test process's exit handlers.
        const pid_t child = fork();
        if (child == 0) {
            setenv("TMPDIR", Utf8(temp).c_str(), 1);
            const int input = open(in.c_str(), O_RDONLY);
            const int output = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(input, 0);
            dup2(output, 2);
            dup2(output, 1);
            std::vector<char*> argv;
            // execv takes non-const char pointers into `words`, which stays alive in the child
            // until execv replaces it.
            for (std::string& word : words) argv.push_back(&word[0]);
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // With `background` the child is left running: its pid and log path are kept, and 0 is
        // returned without waiting.
        if (background) {
            *background = child;
            lastErr = errPath;
            return 0;
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The log is read only after the child has been reaped, so it holds everything the command
        // wrote.
        if (err) *err = ReadText(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool IsMounted() const {
        // A mount point is mounted when its device differs from its parent folder's; either stat
        // failing counts as not mounted.
        struct stat at, parent;
        return stat(mountPoint.c_str(), &at) == 0 && stat(Utf8(work.path()).c_str(), &parent) == 0 &&
               at.st_dev != parent.st_dev;
    }

    void Mount(std::vector<std::string> extra = {}) {
        extra.push_back("mount");
        extra.push_back(mountPoint);
        Run(extra, nullptr, &mountProcess);
        // Polls up to 500 times at 20 ms, 10 seconds. A child that exits first fails the test with
        // its log, and clearing mountProcess keeps TearDown from waiting on it.
        for (int i = 0; i < 500 && !IsMounted(); ++i) {
            int status = 0;
            if (waitpid(mountProcess, &status, WNOHANG) == mountProcess) {
                mountProcess = 0;
                FAIL() << "the mount ended before it was ready: " << ReadText(lastErr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(IsMounted()) << ReadText(lastErr);
    }

    // A killed mount leaves the kernel's side behind, no longer connected.
    void DetachMountPoint() {
        // -z detaches lazily, so the kernel side goes at once even if the mount's process is gone
        // or the folder is busy; the result is ignored because nothing may be mounted.
        const std::string command = "fusermount3 -u -z " + mountPoint + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            // Nothing was mounted there any more.
        }
    }

    // Unmounts and waits for the mount to end; its exit code, or -1.
    int Unmount() {
        // Detaching makes a running mount end; the wait then lasts up to 1500 times 20 ms, 30
        // seconds, before SIGKILL, which returns -1.
        if (IsMounted() || mountProcess) DetachMountPoint();
        // No process to wait for: -1, also when only a disconnected kernel side was detached.
        if (!mountProcess) return -1;
        int status = 0;
        for (int i = 0; i < 1500; ++i) {
            if (waitpid(mountProcess, &status, WNOHANG) == mountProcess) {
                mountProcess = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(mountProcess, SIGKILL);
        waitpid(mountProcess, &status, 0);
        mountProcess = 0;
        return -1;
    }

    void KillMount() {
        // SIGKILL gives the mount no chance to finish, so its kernel side is detached afterwards.
        kill(mountProcess, SIGKILL);
        int status = 0;
        waitpid(mountProcess, &status, 0);
        mountProcess = 0;
        DetachMountPoint();
    }

    std::string At(const std::string& name) const { return mountPoint + "/" + name; }

    // A fresh process of the core on the drive, logged in.
    bool LogInHere() {
        // Logs in anew each time, so what it reads is what a fresh core would.
        Restart();
        g_config.BuildConfigKey(drive.path(), kFacts);
        if (!LoginCheck(u"secret12")) return false;
        OpenSession(g_vaultKey);
        return true;
    }

    // What a fresh process of the core reads from a container on the drive.
    std::string DecipherHere(const Path& container, std::u16string* name = nullptr) {
        // Every call logs in first; "<no login>" and "<not a container>" tell the two failures
        // apart from real contents.
        if (!LogInHere()) return "<no login>";
        const Path out = work / u"plain.out";
        std::u16string stored;
        if (WritePlainFile(
                container, out, {}, [](double) { return true; }, &stored) != IoResult::kDone)
            return "<not a container>";
        if (name) *name = stored;
        const std::string bytes = ReadAll(out);
        platform::RemoveFile(out);
        return bytes;
    }

    void Encrypt(const std::vector<std::string>& paths) {
        std::vector<std::string> arguments = {"encrypt"};
        // Each path is appended to the drive path's text as given.
        for (const std::string& path : paths) arguments.push_back(Utf8(drive.path()) + path);
        std::string err;
        ASSERT_EQ(0, Run(arguments, &err)) << err;
    }

    TempDir work;
    Path temp = work / u"tmp";
    std::string mountPoint;
    pid_t mountProcess = 0;
    std::string lastErr;
    int runs = 0;
};

TEST_F(MountTest, ShowsContainersUnderStoredNamesAndReadsAnyRangeOfThem) {
    // 300001 bytes, an odd length that no block size divides.
    const std::string big = RandomBytes(300001, 1);
    platform::CreateFolder(drive / u"Docs");
    WriteAll(drive / u"letter.txt", "Dear reader");
    WriteAll(drive / u"big.bin", big);
    WriteAll(drive / u"empty.txt", "");
    WriteAll(drive / u"Docs/inner.txt", "inside");
    WriteAll(drive / u"odd.txt", "odd");
    WriteAll(drive / u"dot.txt", "dot");
    Encrypt({"letter.txt", "big.bin", "empty.txt", "Docs", "odd.txt", "dot.txt"});
    WriteAll(drive / u"plain.txt", "never encrypted");
    WriteAll(drive / u"Autorun.inf", "hidden by the file list");
    WriteAll(drive / u".profile", "dot-names are hidden");
    // Stored names the mount must not show: one no file may carry, one the list hides.
    ASSERT_TRUE(LogInHere());
    // RewriteStoredName needs the session this login opened.
    ASSERT_TRUE(RewriteStoredName(drive / ScrambledFileName(u"odd.txt"), u"a:b"));
    ASSERT_TRUE(RewriteStoredName(drive / ScrambledFileName(u"dot.txt"), u".secret"));
    // A symbolic link with the container extension, pointing at the letter's container; the mount
    // must not show it.
    ASSERT_EQ(0, symlink(Utf8(drive / ScrambledFileName(u"letter.txt")).c_str(), Utf8(drive / u"link.vxx").c_str()));

    Mount();
    // Only stored names of sound containers and plain files appear; Autorun.inf, .profile, the
    // link, a:b, .secret and the configuration file do not.
    EXPECT_EQ((std::set<std::string>{"Docs", "big.bin", "empty.txt", "letter.txt", "plain.txt"}), Names(mountPoint))
        << "hidden names, links and names no file may carry stay out of sight";
    EXPECT_EQ("Dear reader", ReadText(At("letter.txt")));
    EXPECT_EQ("inside", ReadText(At("Docs/inner.txt")));
    EXPECT_EQ("", ReadText(At("empty.txt")));
    EXPECT_EQ("never encrypted", ReadText(At("plain.txt")));
    struct stat st;
    ASSERT_EQ(0, stat(At("big.bin").c_str(), &st));
    EXPECT_EQ(static_cast<off_t>(big.size()), st.st_size) << "a container shows its plain size";
    // The refused stored name is reported in the mount's output, which lastErr names.
    EXPECT_NE(std::string::npos, ReadText(lastErr).find("a:b")) << "a name no file may carry is reported";

    const int fd = open(At("big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::mt19937 random(7);
    // Block edges, the first block, the end and past it, then anywhere.
    std::vector<std::pair<size_t, size_t>> ranges = {{0, 1},
                                                     {0, 16},
                                                     {15, 2},
                                                     {16, 16},
                                                     {31, 40},
                                                     {big.size() - 1, 10},
                                                     {big.size() - 33, 33},
                                                     {big.size(), 5},
                                                     {big.size() + 100, 5}};
    // 200 more ranges, each starting inside the file with 1 to 70000 bytes.
    for (int i = 0; i < 200; ++i) ranges.push_back({random() % big.size(), 1 + random() % 70000});
    for (const auto& range : ranges) {
        std::string got(range.second, '\0');
        const ssize_t n = pread(fd, &got[0], got.size(), static_cast<off_t>(range.first));
        // pread at or past the end returns 0 bytes, so want is empty there; {size - 1, 10} gives
        // just the last byte.
        const std::string want = range.first < big.size() ? big.substr(range.first, range.second) : std::string();
        ASSERT_EQ(static_cast<ssize_t>(want.size()), n) << "at " << range.first << ", " << range.second << " bytes";
        got.resize(static_cast<size_t>(n));
        ASSERT_TRUE(got == want) << "bytes differ at " << range.first << ", " << range.second << " bytes";
    }
    close(fd);
    // An unmount from outside ends the mount process with 0.
    EXPECT_EQ(0, Unmount()) << "an unmounted mount ends with 0";
}

struct WriteCase {
    const char* name;
    bool scramble;
};

// Prints the case's name in gtest's messages instead of its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class MountWriteTest : public MountTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(MountWriteTest, FilesWrittenAndRenamedBecomeContainersEveryReaderOpens) {
    // The Plain case replaces the vault before anything is encrypted.
    if (!GetParam().scramble) UseVaultWithoutScrambling();
    const bool scramble = GetParam().scramble;
    // The name a container has on the drive in this case.
    auto diskName = [&](const std::u16string& name) { return scramble ? ScrambledFileName(name) : name; };
    const std::string big = RandomBytes(200000, 2);
    WriteAll(drive / u"letter.txt", "Dear reader");
    WriteAll(drive / u"big.bin", big);
    Encrypt({"letter.txt", "big.bin"});
    const std::string report = RandomBytes(70001, 3);

    Mount();
    ASSERT_TRUE(WriteFile(At("report.txt"), report));
    ASSERT_EQ(0, rename(At("letter.txt").c_str(), At("Letter to you.txt").c_str()));
    ASSERT_EQ(0, mkdir(At("New").c_str(), 0755));
    ASSERT_TRUE(WriteFile(At("New/x.txt"), "in a new folder"));
    ASSERT_EQ(0, rename(At("New/x.txt").c_str(), At("New/y.txt").c_str()));
    {
        const int fd = open(At("big.bin").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Five bytes into an existing container at offset 1000; the mount has to decipher, change
        // and seal it again.
        ASSERT_EQ(5, pwrite(fd, "PATCH", 5, 1000));
        close(fd);
    }
    {
        // Renamed, and its folder too, while it is being written.
        ASSERT_EQ(0, mkdir(At("Moving").c_str(), 0755));
        const int fd = open(At("Moving/w.txt").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(5, write(fd, "first", 5));
        // The open descriptor keeps working across renames of its folder and of the file; all
        // three writes end up in Moved/v.txt.
        ASSERT_EQ(0, rename(At("Moving").c_str(), At("Moved").c_str()));
        ASSERT_EQ(6, write(fd, "second", 6));
        ASSERT_EQ(0, rename(At("Moved/w.txt").c_str(), At("Moved/v.txt").c_str()));
        ASSERT_EQ(5, write(fd, "third", 5));
        close(fd);
    }
    // Truncates through the mount to 50000 of 70001 bytes and reads back before unmounting.
    ASSERT_EQ(0, truncate(At("report.txt").c_str(), 50000));
    EXPECT_EQ(report.substr(0, 50000), ReadText(At("report.txt")));
    EXPECT_EQ(-1, open(At("a:b").c_str(), O_CREAT | O_WRONLY, 0644)) << "a name no file may carry is refused";
    EXPECT_EQ(-1, open(At(".hidden").c_str(), O_CREAT | O_WRONLY, 0644)) << "a name the list hides is refused";
    // Unmounted with 0 before the drive is read, so everything written has been sealed.
    EXPECT_EQ(0, Unmount());

    std::u16string stored;
    EXPECT_EQ(report.substr(0, 50000), DecipherHere(drive / diskName(u"report.txt"), &stored));
    EXPECT_EQ(u"report.txt", stored);
    EXPECT_EQ("Dear reader", DecipherHere(drive / diskName(u"Letter to you.txt"), &stored));
    EXPECT_EQ(u"Letter to you.txt", stored) << "the rename rewrites the stored name";
    EXPECT_FALSE(platform::FileExists(drive / diskName(u"letter.txt"))) << "and moves the disk name with it";
    EXPECT_EQ("in a new folder", DecipherHere(drive / (u"New/" + diskName(u"y.txt")), &stored));
    EXPECT_EQ(u"y.txt", stored);
    EXPECT_EQ("firstsecondthird", DecipherHere(drive / (u"Moved/" + diskName(u"v.txt")), &stored));
    EXPECT_EQ(u"v.txt", stored);
    EXPECT_EQ(std::set<std::string>{Utf8(diskName(u"v.txt"))}, Names(Utf8(drive / u"Moved")))
        << "nothing half-written is left beside it";
    std::string patched = big;
    patched.replace(1000, 5, "PATCH");
    EXPECT_TRUE(patched == DecipherHere(drive / diskName(u"big.bin"))) << "a changed container is sealed again";
    EXPECT_EQ((std::set<std::string>{Utf8(diskName(u"Letter to you.txt")), Utf8(diskName(u"big.bin")), "New", "Moved",
                                     Utf8(diskName(u"report.txt")), "Vaultkeep.dat"}),
              Names(Utf8(drive.path())))
        << "no staging file or plain copy is left on the drive";
    // TMPDIR is temp, so the mount's work folder is Vaultkeep-<euid> inside it, and it must be
    // empty.
    EXPECT_TRUE(Names(Utf8(temp) + "/Vaultkeep-" + std::to_string(geteuid())).empty())
        << "no plain copy is left in the work folder";

    std::string err;
    // Without scrambled names the container has the plain file's name: in-place
    // decryption asks before it replaces it, as the window does.
    ASSERT_EQ(0, Run({"--yes", "decrypt", Utf8(drive / diskName(u"report.txt"))}, &err)) << err;
    EXPECT_EQ(report.substr(0, 50000), ReadAll(drive / u"report.txt")) << "vaultkeep decrypt opens it";
}

// Runs the write test once per vault kind, named by the case's name.
INSTANTIATE_TEST_SUITE_P(Names, MountWriteTest,
                         ::testing::Values(WriteCase{"Scrambled", true}, WriteCase{"Plain", false}),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// However a file arrives (in order in pieces of any size, or out of order),
// its container is byte for byte the one `vaultkeep encrypt` makes of it.
TEST_F(MountTest, WhatTheMountWritesIsWhatEncryptWrites) {
    struct Case {
        const char* name;
        size_t size;
        size_t piece;
        bool backwards;
    };
    // Sizes around multiples of 16, as the block names say, one past 1 MiB, and one written from
    // its end back.
    const Case cases[] = {
        {"empty.bin", 0, 1, false},
        {"one.bin", 1, 1, false},
        {"fifteen.bin", 15, 4, false},
        {"sixteen.bin", 16, 16, false},
        {"seventeen.bin", 17, 5, false},
        {"block31.bin", 31, 7, false},
        {"block32.bin", 32, 32, false},
        {"block33.bin", 33, 10, false},
        {"odd pieces.bin", 70001, 1000, false},
        {"past a chunk.bin", (1 << 20) + 5, 333333, false},
        {"backwards.bin", 50000, 4096, true},
    };
    platform::CreateFolder(drive / u"ref");
    Mount();
    for (const Case& c : cases) {
        // The seed is the size, so each case has its own data, and the same bytes go to ref and to
        // the mount.
        const std::string bytes = RandomBytes(c.size, static_cast<unsigned>(c.size));
        WriteAll(drive / (u"ref/" + platform::FromUtf8(c.name)), bytes);
        const int fd = open(At(c.name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << c.name;
        // The piece count rounds up, and is 0 for the empty file, which is only created.
        // Backwards, 50000 bytes in 4096-byte pieces make 13 pieces, and the first write is at
        // 49152 with 848 bytes.
        const size_t pieces = (c.size + c.piece - 1) / c.piece;
        for (size_t i = 0; i < pieces; ++i) {
            const size_t at = (c.backwards ? pieces - 1 - i : i) * c.piece;
            // The last piece may be shorter: 1048581 bytes in pieces of 333333 leave 48582 for the
            // fourth.
            const size_t n = std::min(c.piece, c.size - at);
            ASSERT_EQ(static_cast<ssize_t>(n), pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at))) << c.name;
        }
        close(fd);
    }
    EXPECT_EQ(0, Unmount());
    // The command line encrypts ref after the unmount; each container in the root is compared with
    // the one of the same disk name in ref.
    Encrypt({"ref"});
    for (const Case& c : cases) {
        const Path disk = ScrambledFileName(platform::FromUtf8(c.name));
        EXPECT_TRUE(ReadAll(drive / disk) == ReadAll(drive / (u"ref/" + disk)))
            << c.name << ": the mount's container differs from the command line's";
    }
}

TEST_F(MountTest, AskedToStopItSealsWhatIsOpenAndEndsWithZero) {
    Mount();
    const int fd = open(At("held.txt").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(9, write(fd, "held open", 9));
    // SIGTERM while the file is still open; the descriptor is closed only after the mount process
    // has ended, so the mount itself must seal what had been written.
    kill(mountProcess, SIGTERM);
    int status = 0;
    waitpid(mountProcess, &status, 0);
    mountProcess = 0;
    close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(lastErr);
    EXPECT_EQ("held open", DecipherHere(drive / ScrambledFileName(u"held.txt")));
    // The work folder under TMPDIR must be empty.
    EXPECT_TRUE(Names(Utf8(temp) + "/Vaultkeep-" + std::to_string(geteuid())).empty())
        << "nothing is left for the next start to finish";
}

TEST_F(MountTest, NewFilesStayPlainWhenAsked) {
    // With --plain-new a new file stays a plain file under its own name.
    Mount({"--plain-new"});
    ASSERT_TRUE(WriteFile(At("notes.txt"), "plain on purpose"));
    EXPECT_EQ(0, Unmount());
    EXPECT_EQ("plain on purpose", ReadAll(drive / u"notes.txt"));
}

// The kill lands while the writer still holds the file (its bytes exist only
// in the plain copy) or just after it closed it (while it is being sealed):
// either way the next start puts the whole file on the drive.
TEST_F(MountTest, AKilledMountLosesNothingItWasWriting) {
    // 3 MiB and 48 MiB of random bytes.
    const std::string first = RandomBytes(3 << 20, 4);
    const std::string second = RandomBytes(48 << 20, 5);
    Mount();
    {
        const int fd = open(At("open.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(static_cast<ssize_t>(first.size()), write(fd, first.data(), first.size()));
        // Killed while the descriptor is still open; it is closed only after the kill.
        KillMount();
        close(fd);
    }
    std::string err;
    // The next command finishes the interrupted save before listing and reports it on standard
    // error.
    ASSERT_EQ(0, Run({"ls"}, &err)) << err;
    EXPECT_NE(std::string::npos, err.find("interrupted while it saved")) << err;
    EXPECT_TRUE(first == DecipherHere(drive / ScrambledFileName(u"open.bin"))) << "the written bytes were sealed";

    Mount();
    // WriteFile has closed the file before the kill, so the kill may land while the mount is
    // sealing it.
    ASSERT_TRUE(WriteFile(At("closed.bin"), second));
    KillMount();
    ASSERT_EQ(0, Run({"ls"}, &err)) << err;
    EXPECT_TRUE(second == DecipherHere(drive / ScrambledFileName(u"closed.bin")))
        << "sealed by the mount or by the next start: " << err;
    // The drive's root holds exactly the two containers and the configuration.
    EXPECT_EQ((std::set<std::string>{Utf8(ScrambledFileName(u"open.bin")), Utf8(ScrambledFileName(u"closed.bin")),
                                     "Vaultkeep.dat"}),
              Names(Utf8(drive.path())))
        << "no half-written file is left on the drive";

    // Killed while it deciphers a container that is being opened for writing:
    // half a plain copy must never be sealed over the whole container.
    Mount();
    // Opens closed.bin for writing in another thread; the open may fail once the mount is killed,
    // so its result is not checked.
    std::thread opener([&] {
        const int fd = open(At("closed.bin").c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    });
    // Gives the open time to start before the kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    KillMount();
    // The thread is joined before the drive is checked.
    opener.join();
    ASSERT_EQ(0, Run({"ls"}, &err)) << err;
    // The container must still decipher to all 48 MiB.
    EXPECT_TRUE(second == DecipherHere(drive / ScrambledFileName(u"closed.bin"))) << err;
}

}  // namespace
