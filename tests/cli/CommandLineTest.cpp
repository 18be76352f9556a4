// The built `vaultkeep` run as a user runs it, on a vault set up in a
// temporary folder by the same core the window uses, with the volume figures
// given by option.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/ProgressBar.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/EncryptJob.h"
#include "engine/JobJournal.h"
#include "engine/ScrambledName.h"
#include "platform/Text.h"
#include "tests/core/VaultFixture.h"
#include "tests/support/CountingClock.h"
#include "vault/VaultSession.h"

namespace {

using platform::Path;

// The volume figures the fixture builds the configuration key from. kFigures spells the same three
// values as command-line options, so a command given kFigures opens the vault that SetUp made; a
// change to one must be made to the other.
const platform::VolumeFacts kFacts{0x1234ABCD, 8, 424242};
const char kFigures[] = "--volume-serial 1234-ABCD --sectors-per-cluster 8 --clusters 424242";

// What one command left behind: its exit code, or -1 when the shell did not exit normally, and all
// it wrote to standard output and standard error.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Wraps text in single quotes for the shell and turns each quote inside it into '\'' (close,
// escaped quote, reopen), so a path with spaces or quotes reaches the command as one word; for
// example it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Reads a whole file as bytes; a path that cannot be opened yields an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandLineTest : public VaultFixture {
protected:
    // The key is built with kFacts before SetUpVault, so the vault is written under the same
    // figures that Run passes by option. rootText is the drive path in UTF-8, for shell commands
    // and expected output.
    void SetUp() override {
        VaultFixture::SetUp();
        g_config.BuildConfigKey(drive.path(), kFacts);
        SetUpVault(u"secret12", u"Rumpelstiltskin");
        rootText = platform::ToUtf8(drive.path());
    }

    // `input` is standard input: the password lines of --password-stdin. A
    // command still running after a minute is stopped, with exit code 124.
    Result Run(const std::string& arguments, const std::string& input = "secret12\n",
               const std::string& figures = kFigures) {
        // Runs in the drive's root folder, with --drive and the figures placed before the
        // arguments; an empty figures string leaves the command to find the volume figures on its
        // own.
        return RunIn(rootText, arguments, input, "--drive " + Quoted(rootText) + " " + figures);
    }

    // In `folder`, with `options` before the command instead of the drive and figures.
    Result RunIn(const std::string& folder, const std::string& arguments, const std::string& input,
                 const std::string& options) {
        // The three redirect files live in the work folder and are rewritten by each call, so a
        // Result holds only the latest command's output and input.
        const std::string in = platform::ToUtf8(work / u"in"), out = platform::ToUtf8(work / u"out"),
                          err = platform::ToUtf8(work / u"err");
        std::ofstream(in, std::ios::binary) << input;
        // Created before each command because TMPDIR points the command at this folder.
        platform::CreateFolder(temp);
        // The command changes into `folder` first, so relative paths in `arguments` are taken from
        // there; --password-stdin always comes before the options, and the redirections come last
        // so they apply to the command and not to cd.
        const std::string command =
            std::string("cd ") + Quoted(folder) + " && TMPDIR=" + Quoted(platform::ToUtf8(temp)) + " timeout 60 " +
            VAULTKEEP_BINARY + " --password-stdin " + options + " " + arguments + " <" + in + " >" + out + " 2>" + err;
        const int status = std::system(command.c_str());
        Result result;
        // The shell's exit status becomes the code; a shell ended by a signal gives -1.
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadText(out);
        result.err = ReadText(err);
        return result;
    }

    // A fresh process's view of the drive: logged in with the password.
    void LogInHere(const std::u16string& password = u"secret12") {
        Restart();
        // The key is built again after Restart, with the same figures the commands use, before the
        // password is checked; a failed login stops the test through ASSERT_TRUE.
        g_config.BuildConfigKey(drive.path(), kFacts);
        ASSERT_TRUE(LoginCheck(password));
        OpenSession(g_vaultKey);
    }

    // Deciphers a container with the session LogInHere opened, into a scratch file in the work
    // folder. Returns the plain bytes and, if `name` is given, the stored name; "<not a
    // container>" comes back when WritePlainFile does not finish. The progress callback always
    // returns true, so the work is never cancelled, and the scratch file is removed so the next
    // call starts without it.
    std::string DecipherHere(const Path& container, std::u16string* name = nullptr) {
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

    // Filled in SetUp. work is declared before temp, and members are built in declaration order,
    // so work exists when temp's initializer joins a path to it.
    std::string rootText;
    TempDir work;
    // The command line's temporary folder, with its work folder inside.
    Path temp = work / u"tmp";
};

TEST_F(CommandLineTest, StatusTellsWhetherTheConfigurationOpensAndWithWhichFigures) {
    Result ok = Run("status", "");
    // Exit 0 with the figures given; status prints them back in the order of the options, and
    // shows the recovery question SetUpVault stored.
    EXPECT_EQ(0, ok.code) << ok.err;
    EXPECT_NE(std::string::npos, ok.out.find("volume serial 1234-ABCD, 8 sectors per cluster, 424242 clusters"))
        << ok.out;
    EXPECT_NE(std::string::npos, ok.out.find("Opens here:     yes")) << ok.out;
    EXPECT_NE(std::string::npos, ok.out.find("What is the name of your childhood best friend?")) << ok.out;

    // One cluster more than the vault was made with is enough for exit code 4, and the error says
    // the figures came from options.
    Result wrong = Run("status", "", "--volume-serial 1234-ABCD --sectors-per-cluster 8 --clusters 424243");
    EXPECT_EQ(4, wrong.code);
    EXPECT_NE(std::string::npos,
              wrong.err.find("does not open with volume serial 1234-ABCD, 8 sectors per cluster, 424243 clusters"))
        << wrong.err;
    EXPECT_NE(std::string::npos, wrong.err.find("given by option")) << wrong.err;

    // With the right password but a wrong serial the exit is 4 and not 5, so the figures are
    // checked before the password.
    Result listWrong = Run("ls", "secret12\n", "--volume-serial 4321-ABCD --sectors-per-cluster 8 --clusters 424242");
    EXPECT_EQ(4, listWrong.code) << "a wrong guess must not reach the password check";

    // Once the configuration file is gone the drive is no vault: exit code 3, with the message on
    // standard output.
    platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
    platform::RemoveFile(g_config.FilePath());
    Result none = Run("status", "");
    EXPECT_EQ(3, none.code);
    EXPECT_NE(std::string::npos, none.out.find("not a Vaultkeep drive")) << none.out;
}

TEST_F(CommandLineTest, ASerialFileWithoutEndIsReadOnlyAsFarAsItsDigits) {
    // Wine's serial file on a hostile drive: a link to an endless device.
    ASSERT_EQ(symlink("/dev/zero", platform::ToUtf8(drive / u".windows-serial").c_str()), 0);
    // The empty figures string leaves the command to find the figures itself, which is how it
    // comes to read the linked file; exit code 124 would mean the one-minute timeout stopped it.
    Result status = Run("status", "", "");
    EXPECT_NE(status.code, 124) << "status read the serial file without end";
    EXPECT_NE(std::string::npos, status.out.find("Volume figures:")) << status.out << status.err;
}

TEST_F(CommandLineTest, AFolderOfTheDriveFindsTheVaultAbove) {
    // Two levels below the root, joined with the platform separator.
    const Path deep = drive / u"Docs" + platform::kPathSeparator + u"Deep";
    platform::CreateFolder(drive / u"Docs");
    platform::CreateFolder(deep);
    // RunIn gets only the figures, without --drive, so the command has to find the vault by
    // walking up from this folder; status then names the root as the drive.
    const Result status = RunIn(platform::ToUtf8(deep), "status", "", kFigures);
    EXPECT_EQ(status.code, 0) << status.out << status.err;
    EXPECT_NE(status.out.find("Drive:          " + rootText), std::string::npos) << status.out;
    // The relative name is taken from the current folder, two levels down, and not from the
    // drive's root.
    WriteAll(deep + platform::kPathSeparator + u"here.txt", "deep down");
    const Result encrypted = RunIn(platform::ToUtf8(deep), "encrypt here.txt", "secret12\n", kFigures);
    EXPECT_EQ(encrypted.code, 0) << encrypted.err;
}

TEST_F(CommandLineTest, WrongOrMissingPasswordIsRefused) {
    // Only the case of the first letter differs, so the password check is case-sensitive: exit
    // code 5.
    Result wrong = Run("ls", "Secret12\n");
    EXPECT_EQ(5, wrong.code);
    EXPECT_NE(std::string::npos, wrong.err.find("Incorrect Password.")) << wrong.err;
    // Empty standard input gives no password at all: exit code 2 and nothing on standard output.
    Result missing = Run("ls", "");
    EXPECT_EQ(2, missing.code);
    EXPECT_EQ("", missing.out);
}

TEST_F(CommandLineTest, EncryptsWhatTheWindowWouldAndTheCoreReadsItBack) {
    platform::CreateFolder(drive / u"Docs");
    platform::CreateFolder(drive / u"Docs/Deep");
    platform::CreateFolder(drive / u".git");
    WriteAll(drive / u"Docs/letter.txt", "Dear reader");
    WriteAll(drive / u"Docs/Deep/empty.bin", "");
    WriteAll(drive / u"Docs/.hidden", "dot-names stay");
    WriteAll(drive / u".git/config", "dot folders stay");
    // 3202 bytes whose last three differ from the rest, so a container that lost its end would not
    // decipher to the same text.
    const std::string big = std::string(3199, 'x') + "end";
    WriteAll(drive / u"big.dat", big);

    // A folder and a file in one command; Docs is taken with its subfolder, while names beginning
    // with a dot and the .git folder are passed over.
    Result result = Run("encrypt Docs big.dat");
    ASSERT_EQ(0, result.code) << result.err;
    EXPECT_EQ("", result.err);

    LogInHere();
    // With scrambled names a container's disk name is ScrambledFileName of the plain name, in the
    // plain file's folder.
    const Path letter = drive / u"Docs/" + ScrambledFileName(u"letter.txt");
    std::u16string name;
    EXPECT_EQ("Dear reader", DecipherHere(letter, &name));
    EXPECT_EQ(u"letter.txt", name);
    // An empty file still gets a container, which deciphers to no bytes.
    EXPECT_EQ("", DecipherHere(drive / u"Docs/Deep/" + ScrambledFileName(u"empty.bin")));
    EXPECT_EQ(big, DecipherHere(drive / ScrambledFileName(u"big.dat")));
    EXPECT_FALSE(platform::FileExists(drive / u"Docs/letter.txt")) << "the plain file goes once its container exists";
    EXPECT_FALSE(platform::FileExists(drive / u"big.dat"));
    EXPECT_EQ("dot-names stay", ReadAll(drive / u"Docs/.hidden"));
    EXPECT_EQ("dot folders stay", ReadAll(drive / u".git/config"));
    EXPECT_TRUE(g_config.Load()) << "the configuration itself is never encrypted";

    // Docs now holds only containers and a dot-name; a second run still exits 0 and leaves the
    // letter readable.
    Result again = Run("encrypt Docs");
    EXPECT_EQ(0, again.code) << "containers are passed over silently: " << again.err;
    EXPECT_EQ("Dear reader", DecipherHere(letter));
}

TEST_F(CommandLineTest, ListShowsStoredNamesAsTheFileListDoes) {
    platform::CreateFolder(drive / u"Photos");
    // 3000 bytes for notes.txt, while zeta.txt of a single byte still lists as 1 KB.
    WriteAll(drive / u"notes.txt", std::string(3000, 'n'));
    WriteAll(drive / u"zeta.txt", "z");
    ASSERT_EQ(0, Run("encrypt notes.txt").code);
    // The size is the container's on disk, as in the window: 3000 plain bytes take 3 573.
    WriteAll(drive / u"Vaultkeep.exe", "the program is not listed");
    WriteAll(drive / u"Autorun.inf", "nor is its autorun file");

    Result result = Run("ls");
    ASSERT_EQ(0, result.code) << result.err;
    // Columns are padded to the widest name; the container shows its stored name and Yes, the
    // folder shows Folder in the size column.
    EXPECT_EQ(
        "Name       Encrypted    Size\n"
        "Photos                Folder\n"
        "notes.txt  Yes         3  KB\n"
        "zeta.txt               1  KB\n",
        result.out);

    // ls -l adds the disk name after the size, here the scrambled name of notes.txt.
    Result onDisk = Run("ls -l");
    EXPECT_NE(std::string::npos,
              onDisk.out.find("notes.txt  Yes         3  KB  " + platform::ToUtf8(ScrambledFileName(u"notes.txt"))))
        << onDisk.out;

    // A name on the drive may carry an escape sequence for the terminal.
    WriteAll(drive / u"red\x1b[31mname.txt", "r");
    // The escape byte is printed as '?', and the rest of the name stays as it is.
    Result hostile = Run("ls");
    EXPECT_EQ(std::string::npos, hostile.out.find('\x1b')) << "a control character reached the terminal";
    EXPECT_NE(std::string::npos, hostile.out.find("red?[31mname.txt")) << hostile.out;

    // A path outside the drive is a usage error, code 2.
    Result outside = Run("ls /");
    EXPECT_EQ(2, outside.code);
    EXPECT_NE(std::string::npos, outside.err.find("is not on the drive")) << outside.err;
}

TEST_F(CommandLineTest, DecryptsInPlaceAndIntoAnotherFolder) {
    platform::CreateFolder(drive / u"Docs");
    platform::CreateFolder(drive / u"Docs/Sub");
    WriteAll(drive / u"Docs/a.txt", "alpha");
    WriteAll(drive / u"Docs/Sub/b.txt", "beta");
    WriteAll(drive / u"plain.txt", "never encrypted");
    // Docs is encrypted with its subfolder; plain.txt at the root is not named and stays plain.
    ASSERT_EQ(0, Run("encrypt Docs").code);
    // Written after the encryption, so Docs holds a plain file beside its containers.
    WriteAll(drive / u"Docs/c.txt", "plain beside containers");

    TempDir out;
    const std::string outText = platform::ToUtf8(out.path());
    // With --to the plain files go under the named folder with the source folder's name kept, as
    // out/Docs/..., and the containers on the drive are left in place.
    Result to = Run("decrypt Docs --to " + Quoted(outText));
    ASSERT_EQ(0, to.code) << to.err;
    EXPECT_EQ("alpha", ReadAll(out / u"Docs/a.txt"));
    EXPECT_EQ("beta", ReadAll(out / u"Docs/Sub/b.txt"));
    EXPECT_EQ("plain beside containers", ReadAll(out / u"Docs/c.txt")) << "plain files are copied";
    EXPECT_TRUE(platform::FileExists(drive / u"Docs/" + ScrambledFileName(u"a.txt"))) << "--to keeps the containers";

    // A plain file named directly is an error with code 1, not a usage error.
    Result notEncrypted = Run("decrypt plain.txt");
    EXPECT_EQ(1, notEncrypted.code);
    EXPECT_NE(std::string::npos, notEncrypted.err.find("This file is not encrypted.")) << notEncrypted.err;

    // A plain a.txt now stands where the decrypted file would go; without --yes the question is
    // answered No, so a.txt and its container both stay while Sub/b.txt is still decrypted and its
    // container removed.
    WriteAll(drive / u"Docs/a.txt", "in the way");
    Result declined = Run("decrypt Docs");
    EXPECT_EQ(1, declined.code) << "a question answered No leaves work undone; " << declined.err;
    EXPECT_NE(std::string::npos, declined.err.find("decrypted, 1 left unchanged: answered No")) << declined.err;
    EXPECT_NE(std::string::npos, declined.err.find("Confirmation Required: The file")) << declined.err;
    EXPECT_EQ("in the way", ReadAll(drive / u"Docs/a.txt")) << "without --yes nothing is overwritten";
    EXPECT_TRUE(platform::FileExists(drive / u"Docs/" + ScrambledFileName(u"a.txt")));
    EXPECT_EQ("beta", ReadAll(drive / u"Docs/Sub/b.txt"));
    EXPECT_FALSE(platform::FileExists(drive / u"Docs/Sub/" + ScrambledFileName(u"b.txt")));

    // Naming the container by its disk name with --yes overwrites the plain file and removes the
    // container.
    Result yes = Run("decrypt --yes Docs/" + platform::ToUtf8(ScrambledFileName(u"a.txt")));
    EXPECT_EQ(0, yes.code) << yes.err;
    EXPECT_EQ("alpha", ReadAll(drive / u"Docs/a.txt"));
    EXPECT_FALSE(platform::FileExists(drive / u"Docs/" + ScrambledFileName(u"a.txt")));

    // A --to folder that is the folder being decrypted is refused with a Directory Error and code
    // 1.
    Result self = Run("decrypt Docs --to Docs");
    EXPECT_EQ(1, self.code);
    EXPECT_NE(std::string::npos, self.err.find("Directory Error")) << self.err;
}

TEST_F(CommandLineTest, AContainerIsNamedByTheNameLsShows) {
    platform::CreateFolder(drive / u"Docs");
    WriteAll(drive / u"Docs" + platform::kPathSeparator + u"notes.txt", "my notes");
    ASSERT_EQ(Run("encrypt Docs/notes.txt").code, 0);
    const Result listed = Run("ls Docs");
    EXPECT_NE(listed.out.find("notes.txt"), std::string::npos) << listed.out;

    // The stored name is notes.txt and the command gives NOTES.TXT, which still finds the
    // container; a name matching nothing is code 2.
    const Result decrypted = Run("decrypt Docs/NOTES.TXT");
    EXPECT_EQ(decrypted.code, 0) << decrypted.err;
    EXPECT_EQ(ReadAll(drive / u"Docs" + platform::kPathSeparator + u"notes.txt"), "my notes");
    EXPECT_EQ(Run("decrypt Docs/absent.txt").code, 2);
}

TEST_F(CommandLineTest, AConfigurationKeptAsideOpensWithItsOldVolumesFigures) {
    WriteAll(drive / u"letter.txt", "written before the stick was cloned");
    ASSERT_EQ(0, Run("encrypt letter.txt").code);
    // The window's setup on the clone kept the old file aside, then wrote a vault of its own.
    const KeptConfig kept = KeepConfigAside(g_config.FilePath(), 13441621325ull * 10000000ull);
    ASSERT_TRUE(kept.kept);
    // kept.path is where the old configuration now lies; --config with that path makes a command
    // use it instead of the drive's own file.
    const std::string keptOption = "--config " + Quoted(platform::ToUtf8(kept.path)) + " ";
    // A new vault on the same folder, with other figures, another password and another answer.
    Restart();
    g_config.BuildConfigKey(drive.path(), platform::VolumeFacts{0x5678DCBA, 8, 424242});
    SetUpVault(u"new password", u"another answer");
    const char newFigures[] = "--volume-serial 5678-DCBA --sectors-per-cluster 8 --clusters 424242";

    // The drive's own configuration now holds the new vault, so secret12 is refused with code 5.
    const Result drivesOwn = Run("decrypt letter.txt", "secret12\n", newFigures);
    EXPECT_EQ(5, drivesOwn.code) << "the new configuration holds another key; " << drivesOwn.err;
    // The kept file was made with kFigures, so the new figures give exit 4, and the error names
    // the kept file.
    const Result keptWithNewFigures = Run(keptOption + "decrypt letter.txt", "secret12\n", newFigures);
    EXPECT_EQ(4, keptWithNewFigures.code) << keptWithNewFigures.err;
    EXPECT_NE(std::string::npos, keptWithNewFigures.err.find(platform::ToUtf8(kept.path))) << keptWithNewFigures.err;

    // Run's default figures are kFigures, the ones the kept file was made with: it opens, and
    // secret12 decrypts the letter encrypted before the new setup.
    const Result status = Run(keptOption + "status", "");
    EXPECT_EQ(0, status.code) << status.err;
    EXPECT_NE(std::string::npos, status.out.find("Opens here:     yes")) << status.out;
    const Result decrypted = Run(keptOption + "decrypt letter.txt");
    ASSERT_EQ(0, decrypted.code) << decrypted.err;
    EXPECT_EQ("written before the stick was cloned", ReadAll(drive / u"letter.txt"));

    // A --config path that does not exist is code 3.
    const Result missing = Run("--config " + Quoted(rootText + "absent.dat") + " status", "");
    EXPECT_EQ(3, missing.code);
    EXPECT_NE(std::string::npos, missing.err.find("no configuration file")) << missing.err;
    // init combined with --config is a usage error, code 2.
    const Result init = Run(keptOption + "init", "");
    EXPECT_EQ(2, init.code) << "init writes the drive's own configuration; " << init.err;
}

TEST_F(CommandLineTest, ConflictIsAskedAndAnsweredOnlyByYes) {
    WriteAll(drive / u"a.txt", "first");
    ASSERT_EQ(0, Run("encrypt a.txt").code);
    WriteAll(drive / u"a.txt", "second");
    // A container for a.txt exists already; without --yes the conflict is answered No, so the old
    // container and the new plain file both stay and the exit is 1.
    Result declined = Run("encrypt a.txt");
    EXPECT_EQ(1, declined.code) << "a question answered No leaves work undone; " << declined.err;
    EXPECT_NE(std::string::npos, declined.err.find("0 encrypted, 1 left unchanged: answered No")) << declined.err;
    EXPECT_NE(std::string::npos, declined.err.find("Conflict: An encrypted version of")) << declined.err;
    EXPECT_EQ("second", ReadAll(drive / u"a.txt"));
    // Logs in so that DecipherHere can read the container in this process.
    LogInHere();
    EXPECT_EQ("first", DecipherHere(drive / ScrambledFileName(u"a.txt")));

    // --yes placed before the command works as well; the container is replaced by one of the new
    // text and the plain file is removed.
    ASSERT_EQ(0, Run("--yes encrypt a.txt").code);
    EXPECT_EQ("second", DecipherHere(drive / ScrambledFileName(u"a.txt")));
    EXPECT_FALSE(platform::FileExists(drive / u"a.txt"));
}

TEST_F(CommandLineTest, TheEndOfAJobEndsTheWaitAtOnce) {
    // The job runs in this process, so it needs the session that LogInHere opens.
    LogInHere();
    const Path file = drive / u"one.txt";
    WriteAll(file, std::string(1000, 'x'));
    CountingClock clock;
    // The counting clock and the console view are set before the job runs and unset before the
    // checks, so nothing keeps pointers to these locals after the test.
    platform::SetClock(&clock);
    ConsoleJobView view(false);
    SetJobView(&view);
    CEncryptJob job;
    // The work item names the same path as source and target; afterwards the container stands at
    // that path, which is why DecipherHere reads `file`.
    job.AddWorkItem(MakeEncryptWorkItem(true, file, file, u"one.txt"));
    EXPECT_EQ(job.Run(), 0);
    SetJobView(nullptr);
    platform::SetClock(nullptr);
    EXPECT_EQ(DecipherHere(file), std::string(1000, 'x'));
    EXPECT_EQ(clock.waited, 0u) << "the command line slept for a redraw tick after the job had ended";
}

TEST_F(CommandLineTest, AJobCutShortIsRecoveredBeforeTheNextCommand) {
    WriteAll(drive / u"letter.doc", "the only copy");
    ASSERT_EQ(0, Run("encrypt letter.doc").code);
    const Path container = drive / ScrambledFileName(u"letter.doc");
    // The container's bytes as encrypt made them, to compare with what recovery puts back.
    const std::string sealed = ReadAll(container);
    // What a kill leaves once the plain file is gone and before the container
    // is in place: the container in a work file, with its note.
    const Path workFile = temp + platform::kPathSeparator + u"Vaultkeep-" +
                          platform::FromUtf8(std::to_string(geteuid())) + platform::kPathSeparator +
                          u"Vaultkeep-0123abcd.dat";
    // The command line's own work folder, as private as it makes it (the
    // encryption above has made it already).
    mkdir(platform::ToUtf8(FolderOf(workFile)).c_str(), 0700);
    // The journal beside the work file records an encryption from letter.doc to the container's
    // path; removing the container leaves the work file as the only copy.
    WriteAll(workFile, sealed);
    ASSERT_TRUE(WriteJobJournal(workFile, {JobJournal::Kind::kEncrypt, drive / u"letter.doc", container}));
    platform::RemoveFile(container);

    // Recovery runs before ls lists anything: it is reported on standard error, the exit is still
    // 0, and the restored container is listed under its stored name.
    const Result listed = Run("ls");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.err.find("interrupted while it encrypted"), std::string::npos) << listed.err;
    EXPECT_TRUE(ReadAll(container) == sealed) << "the file went back on the drive";
    EXPECT_NE(listed.out.find("letter.doc"), std::string::npos) << listed.out;
    EXPECT_FALSE(platform::FileExists(workFile));
    // Recovery removed the work file, so a second command finds nothing to report.
    EXPECT_EQ(Run("ls").err, "") << "a second command has nothing to say";
}

// The fixture's drive is a vault already: the init tests start from its bare folder.
class InitCommandTest : public CommandLineTest {
protected:
    // The parent's SetUp makes a vault; removing its configuration leaves the drive bare while
    // g_config still holds the file's path.
    void SetUp() override {
        CommandLineTest::SetUp();
        RemoveVault();
    }
    void RemoveVault() {
        // Attributes are reset to normal before the file is removed, as in the status test.
        platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
        platform::RemoveFile(g_config.FilePath());
    }
    // The four lines init reads: password, confirmation, recovery question, answer.
    const std::string entries = "newpass12\nnewpass12\nWhere did we meet first?\nin the park\n";
};

TEST_F(InitCommandTest, MakesAVaultTheOtherCommandsOpen) {
    const Result made = Run("init", entries);
    ASSERT_EQ(made.code, 0) << made.err;
    const Result status = Run("status", "");
    EXPECT_EQ(status.code, 0) << status.out;
    EXPECT_NE(status.out.find("Recovery question: Where did we meet first?"), std::string::npos) << status.out;
    // A vault made by init has scrambled names on, which the encryption below relies on when it
    // reads the note's scrambled disk name.
    EXPECT_NE(status.out.find("Scrambled names: on"), std::string::npos) << status.out;
    WriteAll(drive / u"note.txt", "hello");
    ASSERT_EQ(Run("encrypt note.txt", "newpass12\n").code, 0);
    LogInHere(u"newpass12");
    EXPECT_EQ(DecipherHere(drive / ScrambledFileName(u"note.txt")), "hello");

    const std::string vault = ReadAll(g_config.FilePath());
    // init on an existing vault is refused with code 1 and leaves the configuration byte for byte
    // as it was.
    const Result again = Run("init", entries);
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("is a vault already"), std::string::npos) << again.err;
    EXPECT_TRUE(ReadAll(g_config.FilePath()) == vault) << "init changed an existing vault";
}

TEST_F(InitCommandTest, RefusesWhatSetupRefuses) {
    const struct {
        const char* what;
        std::string entries;
        const char* message;
    } cases[] = {
        {"confirmation differs", "newpass12\nnewpass13\nWhere did we meet first?\nin the park\n",
         "Passwords do not match."},
        {"short answer", "newpass12\nnewpass12\nWhere did we meet first?\npark\n", "Must be 8 characters or longer."},
        {"short question", "newpass12\nnewpass12\nWhere?\nin the park\n", "question must be 8 characters"},
        {"entries missing", "newpass12\nnewpass12\n", "standard input ended"},
    };
    // Every case runs on the same bare drive; since none writes a configuration, each starts as
    // the first did, and SCOPED_TRACE names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result refused = Run("init", c.entries);
        EXPECT_NE(refused.code, 0);
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        EXPECT_FALSE(platform::FileExists(g_config.FilePath())) << "a refused init wrote a configuration";
    }
}

TEST_F(InitCommandTest, EveryVaultGetsASecondHalfOfItsOwn) {
    std::set<std::string> halves;
    for (int vault = 0; vault < 3; ++vault) {
        // Each round removes the previous round's configuration, so init runs on a bare drive,
        // then logs in to read the key it made.
        RemoveVault();
        ASSERT_EQ(Run("init", entries).code, 0);
        LogInHere(u"newpass12");
        // Bytes 16 to 31 of fileKey; three distinct values in the set mean no two inits made the
        // same second half.
        halves.insert(std::string(reinterpret_cast<const char*>(g_vaultKey.fileKey + 16), 16));
    }
    EXPECT_EQ(halves.size(), 3u);
}

TEST_F(InitCommandTest, InstallsTheProgramAsDriveInitializationDoes) {
    const Path program = work / u"Vaultkeep-build.exe";
    WriteAll(program, "MZ the program's bytes");
    // --install copies the given file to Vaultkeep.exe in the drive's root and writes Autorun.inf
    // naming it.
    const Result made = Run("init --install " + Quoted(platform::ToUtf8(program)), entries);
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(ReadAll(drive / u"Vaultkeep.exe"), "MZ the program's bytes");
    EXPECT_EQ(ReadAll(drive / u"Autorun.inf"),
              "[autorun]\naction=Run Vaultkeep (Personal Edition)\nicon=Vaultkeep.exe\nopen=Vaultkeep.exe\n");
    EXPECT_EQ(Run("status", "").code, 0);
}

TEST_F(CommandLineTest, PasswordChangesWithTheOldPasswordOrTheAnswer) {
    WriteAll(drive / u"keep.txt", "kept through changes");
    ASSERT_EQ(0, Run("encrypt keep.txt").code);

    struct Case {
        const char* arguments;
        const char* input;
        int code;
        const char* message;
    };
    // The cases run in order on one drive, so the failing ones come first while the password is
    // still secret12. The change with the old password makes it newpass12; the change by the
    // recovery answer then makes it answered1 without the current password. passwd reads the
    // current password, the new one and its confirmation; --recovery reads the answer in place of
    // the current password.
    const Case cases[] = {
        {"passwd", "wrong123\nnewpass12\nnewpass12\n", 5, "did not match the password for this drive"},
        {"passwd", "secret12\nshort\nshort\n", 5, "Enter a new password, 8 characters or longer."},
        {"passwd", "secret12\nnewpass12\nnewpass13\n", 5, "Password confirmation does not match."},
        {"passwd --recovery", "wrong answer\nnewpass12\nnewpass12\n", 5, "That is not the current answer."},
        {"passwd --recovery", "wrong answer\nshort\nshort\n", 5, "8 characters or longer"},
        {"passwd", "secret12\nnewpass12\nnewpass12\n", 0, "The password of this drive has been changed"},
        {"passwd --recovery", "Rumpelstiltskin\nanswered1\nanswered1\n", 0,
         "The password of this drive has been changed"},
    };
    for (const Case& c : cases) {
        Result result = Run(c.arguments, c.input);
        EXPECT_EQ(c.code, result.code) << c.arguments << " " << c.input << result.err;
        EXPECT_NE(std::string::npos, result.err.find(c.message)) << c.arguments << ": " << result.err;
        // The messages must not carry the window's instructions.
        EXPECT_EQ(std::string::npos, result.err.find("click OK")) << "the window's words: " << result.err;
        EXPECT_EQ(std::string::npos, result.err.find("restarted")) << "the window's words: " << result.err;
    }
    // After both changes newpass12 is refused with code 5, and answered1 decrypts the file
    // encrypted under the first password.
    EXPECT_EQ(5, Run("ls", "newpass12\n").code) << "replaced by the change through the answer";
    ASSERT_EQ(0, Run("decrypt " + platform::ToUtf8(ScrambledFileName(u"keep.txt")), "answered1\n").code);
    EXPECT_EQ("kept through changes", ReadAll(drive / u"keep.txt"));
}

TEST_F(CommandLineTest, VerifyFindsDamagedAndForeignContainers) {
    WriteAll(drive / u"good.txt", std::string(5000, 'g'));
    WriteAll(drive / u"cut.txt", std::string(5000, 'c'));
    WriteAll(drive / u"foreign.txt", "f");
    WriteAll(drive / u"plain.txt", "not a container");
    // Three containers; plain.txt stays plain and is never counted.
    ASSERT_EQ(0, Run("encrypt good.txt cut.txt foreign.txt").code);
    Result sound = Run("verify");
    EXPECT_EQ(0, sound.code) << sound.out << sound.err;
    EXPECT_NE(std::string::npos, sound.out.find("3 containers checked, 0 problems.")) << sound.out;

    const Path cut = drive / ScrambledFileName(u"cut.txt");
    std::string bytes = ReadAll(cut);
    // Keeps the first 3000 bytes of a container of 5000 plain bytes, so its payload is shorter
    // than the container says.
    WriteAll(cut, bytes.substr(0, 3000));
    const Path foreign = drive / ScrambledFileName(u"foreign.txt");
    bytes = ReadAll(foreign);
    // Byte 16 lies in the key id, as the damaged-container test's case shows; flipping it with
    // 0x5A makes the container look like another vault's.
    bytes[16] ^= 0x5A;
    WriteAll(foreign, bytes);
    // A five-byte file with the container extension is counted and reported as too short for a
    // header.
    WriteAll(drive / u"stub.vxx", "short");

    Result bad = Run("verify");
    EXPECT_EQ(1, bad.code);
    EXPECT_NE(std::string::npos, bad.out.find(platform::ToUtf8(ScrambledFileName(u"cut.txt")) + ": payload too short"))
        << bad.out;
    EXPECT_NE(std::string::npos, bad.out.find("belongs to another vault")) << bad.out;
    EXPECT_NE(std::string::npos, bad.out.find("stub.vxx: shorter than a container header")) << bad.out;
    // Four checked: the three encrypted files and stub.vxx; three problems, one per damaged file,
    // and any problem gives exit code 1.
    EXPECT_NE(std::string::npos, bad.out.find("4 containers checked, 3 problems.")) << bad.out;
    EXPECT_EQ(std::string::npos, bad.out.find("plain.txt")) << bad.out;
}

// A damaged container is named for what is wrong with it, whether it is
// given by name or met in a folder, in place or with --to; it is left as it
// is, and nothing calls it unreadable or plain.
TEST_F(CommandLineTest, DecryptSaysWhatIsWrongWithADamagedContainer) {
    struct Case {
        const char* name;
        size_t cutTo;  // 0: the whole file
        bool otherKeyId;
        const char* reason;
    };
    const Case cases[] = {
        // Cut at a container's size, so that only the payload's length tells.
        {"cut at a container size", 552 + 17 * 60, false, "payload too short"},
        {"cut anywhere", 3000, false, "payload too short"},
        {"another vault's key id", 0, true, "belongs to another vault (key id "},
    };
    platform::CreateFolder(drive / u"In");
    WriteAll(drive / u"In/sound.txt", "sound");
    WriteAll(drive / u"In/damaged.txt", std::string(5000, 'd'));
    ASSERT_EQ(0, Run("encrypt In").code);
    const Path damaged = drive / u"In/" + ScrambledFileName(u"damaged.txt");
    const Path sound = drive / u"In/" + ScrambledFileName(u"sound.txt");
    const std::string original = ReadAll(damaged);
    const std::string soundBytes = ReadAll(sound);
    TempDir out;
    for (const Case& c : cases) {
        // Each case starts from the container's bytes as encrypted: cut short, or with byte 16
        // flipped for the key-id case.
        std::string bytes = c.cutTo ? original.substr(0, c.cutTo) : original;
        if (c.otherKeyId) bytes[16] = static_cast<char>(bytes[16] ^ 0x5A);
        // The container by its disk name, the folder in place, and the folder into `out`.
        const std::string commands[] = {"decrypt In/" + platform::ToUtf8(ScrambledFileName(u"damaged.txt")),
                                        "decrypt In", "decrypt In --to " + Quoted(platform::ToUtf8(out.path()))};
        for (const std::string& command : commands) {
            SCOPED_TRACE(std::string(c.name) + ": " + command);
            // Before each command the damaged bytes and the sound container are written back and
            // earlier decrypted copies of sound.txt removed, so every command meets the same
            // drive.
            WriteAll(damaged, bytes);
            WriteAll(sound, soundBytes);
            platform::RemoveFile(drive / u"In/sound.txt");
            platform::RemoveFile(out / u"In/sound.txt");
            Result result = Run(command);
            EXPECT_EQ(1, result.code) << result.err;
            EXPECT_NE(std::string::npos,
                      result.err.find(platform::ToUtf8(ScrambledFileName(u"damaged.txt")) + ": " + c.reason))
                << result.err;
            EXPECT_EQ(std::string::npos, result.err.find("failed to open input file")) << result.err;
            EXPECT_EQ(std::string::npos, result.err.find("not encrypted")) << result.err;
            EXPECT_EQ(bytes, ReadAll(damaged)) << "the damaged container is left as it is";
            EXPECT_FALSE(platform::FileExists(drive / u"In/damaged.txt"));
        }
    }
    // Only the last command of the last case leaves out/In/sound.txt, since each round removes it
    // first.
    EXPECT_EQ("sound", ReadAll(out / u"In/sound.txt")) << "the rest of the folder is decrypted";
}

// A container whose stored name climbs out of the folder is reported by name
// and left as it is; the rest of the command goes on and the exit says so.
TEST_F(CommandLineTest, AForgedStoredNameIsRefusedAndTheRestIsDecrypted) {
    platform::CreateFolder(drive / u"In");
    WriteAll(drive / u"In/forged.txt", "forged");
    WriteAll(drive / u"In/sound.txt", "sound");
    ASSERT_EQ(0, Run("encrypt In").code);
    // RewriteStoredName works through the logged-in session, so the core logs in first.
    LogInHere();
    const Path forged = drive / u"In/" + ScrambledFileName(u"forged.txt");
    // ../x would put the plain file in the folder above the one it came from.
    ASSERT_TRUE(RewriteStoredName(forged, u"../x"));
    const std::string forgedBytes = ReadAll(forged);

    TempDir out;
    // The --to folder does not exist yet; sound.txt is written under it, while x appears neither
    // in it nor in its parent.
    Result to = Run("decrypt In --to " + Quoted(platform::ToUtf8(out / u"chosen")));
    EXPECT_EQ(1, to.code);
    EXPECT_NE(std::string::npos, to.err.find(platform::ToUtf8(forged))) << to.err;
    EXPECT_EQ("sound", ReadAll(out / u"chosen/In/sound.txt"));
    EXPECT_FALSE(platform::FileExists(out / u"chosen/x"));
    EXPECT_FALSE(platform::FileExists(out / u"x"));

    // In place, x must not appear at the drive's root, the folder above In; exit 1 reports the
    // refusal.
    Result inPlace = Run("decrypt In");
    EXPECT_EQ(1, inPlace.code);
    EXPECT_EQ("sound", ReadAll(drive / u"In/sound.txt"));
    EXPECT_FALSE(platform::FileExists(drive / u"x"));
    EXPECT_EQ(forgedBytes, ReadAll(forged)) << "the refused container is left as it is";
}

}  // namespace
