// Files the jobs cannot have their way with: held open by another process,
// with or without sharing, or marked read-only. Whatever the job does, the
// data survives, nothing half-written stays behind, the user is told when a
// file was not done, and the same job succeeds once the file is free.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/JobJournal.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "tests/core/JobFixture.h"

namespace {

// The child reads its job from this environment variable, which it inherits from the test that
// starts it.
constexpr char kHolderVariable[] = "VAULTKEEP_HOLD_FILE";

std::string HolderJob() {
    char value[4096] = {};
    const DWORD length = GetEnvironmentVariableA(kHolderVariable, value, sizeof value);
    // GetEnvironmentVariableA returns 0 when the variable is unset and the needed size when the
    // buffer is too small, so both give an empty job.
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// The other process: opens the file as it is told, says so by creating the
// marker, and keeps the file open until the marker is gone.
TEST(FileHolderChild, RunsOnlyWhenStartedByTheTest) {
    const std::string job = HolderJob();
    // An empty job means an ordinary run of the suite, where this test only skips.
    if (job.empty()) GTEST_SKIP() << "started by LockedFileTest only";
    unsigned long access = 0, share = 0;
    char file[1024] = {}, marker[1024] = {};
    // The job is the access and share masks in hex, then the file and marker paths, all separated
    // by '|', so neither path may contain one. All four fields must be read.
    ASSERT_EQ(std::sscanf(job.c_str(), "%lx|%lx|%1023[^|]|%1023[^|]", &access, &share, file, marker), 4);
    const std::u16string path = platform::FromUtf8(file), signal = platform::FromUtf8(marker);
    HANDLE held = CreateFileW(platform::W(path), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << "the holder could not open " << file;
    // The marker is created only after the file is open, so once the parent sees it the hold is
    // already in place.
    HANDLE made = CreateFileW(platform::W(signal), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    // Polls every 10 ms, at most 6000 times (about a minute), until the parent deletes the marker,
    // then lets the file go.
    for (int i = 0; i < 6000 && GetFileAttributesW(platform::W(signal)) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
    CloseHandle(held);
}

// Another process holding `path` open for as long as this object lives.
class HeldFile {
public:
    HeldFile(const platform::Path& path, DWORD access, DWORD share, const platform::Path& marker) : marker_(marker) {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        // Runs this same test binary filtered to the child test, with brief output.
        std::string command = std::string("\"") + self + "\" --gtest_filter=FileHolderChild.* --gtest_brief=1";
        char numbers[40];
        std::snprintf(numbers, sizeof numbers, "%lx|%lx|", static_cast<unsigned long>(access),
                      static_cast<unsigned long>(share));
        const std::string job = numbers + platform::ToUtf8(path) + "|" + platform::ToUtf8(marker);
        // Set just before CreateProcessA so the child inherits it through the null environment
        // argument, and cleared right after so no process started later sees it.
        SetEnvironmentVariableA(kHolderVariable, job.c_str());
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        const BOOL started =
            CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_);
        SetEnvironmentVariableA(kHolderVariable, nullptr);
        // If the child could not be started, process_ stays zeroed, holding() stays false and the
        // destructor does nothing.
        if (!started) return;
        // Waits up to 3000 rounds of 10 ms for the marker, stopping early if the child exits, as
        // it does when it cannot open the file.
        for (int i = 0; i < 3000 && !holding(); ++i) {
            if (WaitForSingleObject(process_.hProcess, 10) == WAIT_OBJECT_0) break;
        }
    }
    ~HeldFile() {
        if (!process_.hProcess) return;
        // Deleting the marker ends the child's wait loop; a child still running after 60 seconds
        // is terminated so the test cannot hang.
        DeleteFileW(platform::W(marker_));
        if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    // True while the marker exists, which the child creates once it holds the file.
    bool holding() const { return GetFileAttributesW(platform::W(marker_)) != INVALID_FILE_ATTRIBUTES; }

private:
    platform::Path marker_;
    PROCESS_INFORMATION process_{};
};

class LockedFileTest : public JobFixture {};

TEST_F(LockedFileTest, JobsOnHeldAndReadOnlyFilesLoseNothingAndSucceedOnceFree) {
    // Each case chooses whether the held file is the job's source or its destination, and whether
    // it is held by another process or only marked read-only.
    enum Target { kSource, kDestination };
    enum Hold { kNoSharing, kWriterSharingReads, kReaderSharingReads, kReadOnly };
    const struct {
        const char* what;
        bool encrypting;
        bool inPlace;
        Target target;
        Hold hold;
        long long freeBytes;  // -1: the drive's own figure; else the work-file routes
    } cases[] = {
        {"encrypt in place, file held with no sharing", true, true, kSource, kNoSharing, -1},
        {"encrypt in place, file open in a writer that shares reads", true, true, kSource, kWriterSharingReads, -1},
        {"encrypt in place, file open in a reader", true, true, kSource, kReaderSharingReads, -1},
        {"encrypt in place, file read-only", true, true, kSource, kReadOnly, -1},
        {"encrypt in place through the work file, file open in a writer", true, true, kSource, kWriterSharingReads,
         12000},
        {"encrypt in place through the work file, file read-only", true, true, kSource, kReadOnly, 12000},
        {"encrypt to another name, old container there held", true, false, kDestination, kNoSharing, -1},
        {"encrypt to another name, old container there read-only", true, false, kDestination, kReadOnly, -1},
        {"decrypt, container held with no sharing", false, false, kSource, kNoSharing, -1},
        {"decrypt, container open in a reader", false, false, kSource, kReaderSharingReads, -1},
        {"decrypt, container read-only", false, false, kSource, kReadOnly, -1},
        {"decrypt off a full drive, container open in a reader", false, false, kSource, kReaderSharingReads, 15000},
        {"decrypt off a full drive, container read-only", false, false, kSource, kReadOnly, 15000},
        {"decrypt, plain file there held", false, false, kDestination, kNoSharing, -1},
        {"decrypt, plain file there open in a writer", false, false, kDestination, kWriterSharingReads, -1},
        {"decrypt, plain file there read-only", false, false, kDestination, kReadOnly, -1},
    };
    const platform::Path plain = drive / u"letter.doc";
    const platform::Path other = drive / u"letter copy.vxx";
    const platform::Path decrypted = drive / u"letter plain.doc";
    const platform::Path marker = temp / u"held.marker";
    // 20000 random bytes, so the faked free figures of 12000 and 15000 in the cases are below the
    // file's size.
    const std::string original = RandomBytes(20000, 3);
    const std::string sealed = SealedFile(plain, original);
    const std::string stale = "an older file in the way";

    int refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with only the plain path present: attributes are reset to normal
        // first, then all three paths are removed.
        for (const platform::Path& path : {plain, other, decrypted}) {
            platform::SetAttributes(path, platform::kAttrNormal);
            platform::RemoveFile(path);
        }
        // Encrypt cases start from the original data, decrypt cases from the sealed bytes at the
        // same path.
        WriteAll(plain, c.encrypting ? original : sealed);
        const platform::Path destination = c.encrypting ? (c.inPlace ? plain : other) : decrypted;
        // In destination cases something already sits there: an older container for encrypting, a
        // short stale text for decrypting.
        if (c.target == kDestination) WriteAll(destination, c.encrypting ? sealed : stale);
        const platform::Path& held = c.target == kSource ? plain : destination;

        // The retry runs on a drive with room: the figure of a full drive is
        // faked, and making room would not change it.
        const auto runJob = [&](long long freeBytes) {
            platform::faults::SetFreeBytes(freeBytes);
            if (c.encrypting) {
                CEncryptJob job;
                job.AddWorkItem(MakeEncryptWorkItem(false, plain, destination, FileNameOf(plain)));
                job.Run();
                // An encrypt run counts by its item's done flag; a decrypt run counts only when
                // the output holds the original bytes.
                return job.items()[0].done;
            }
            CDecryptJob job;
            job.AddWorkItem(MakeDecryptWorkItem(false, plain, decrypted));
            job.Run();
            return platform::FileExists(decrypted) && ReadAll(decrypted) == original;
        };
        const auto dataSurvives = [&] {
            if (c.encrypting) return DataSurvives(plain, destination, original);
            if (platform::FileExists(decrypted) && ReadAll(decrypted) == original) return ::testing::AssertionSuccess();
            // Without a correct output, the check falls to DataSurvives with the sealed source and
            // a path never created in place of the plain file.
            return DataSurvives(drive / u"none", plain, original);
        };

        bool done = false;
        prompt.Clear();
        if (c.hold == kReadOnly) {
            ASSERT_TRUE(platform::SetAttributes(held, platform::kAttrReadOnly));
            done = runJob(c.freeBytes);
        } else {
            // A reader asks for read access only, the other holds ask for read and write, and only
            // the no-sharing hold refuses others read access.
            const DWORD access = c.hold == kReaderSharingReads ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
            const DWORD share = c.hold == kNoSharing ? 0 : FILE_SHARE_READ;
            // The holder lives only inside this block, so the other process lets go before the
            // checks below.
            HeldFile holder(held, access, share, marker);
            ASSERT_TRUE(holder.holding()) << "the other process did not open the file";
            done = runJob(c.freeBytes);
        }
        // Reset drops the faked free-byte figure before the checks run.
        platform::faults::Reset();
        EXPECT_TRUE(dataSurvives());
        EXPECT_TRUE(NoStrays(drive.path()));
        if (!done) {
            ++refused;
            // A refused file must have been reported through the scripted prompt.
            EXPECT_FALSE(prompt.shown().empty()) << "a file was left undone without a word";
            if (c.target == kDestination && !c.encrypting) {
                EXPECT_EQ(ReadAll(decrypted), stale) << "the file in the way is as it was";
            }
            // Free again, the same job goes through.
            for (const platform::Path& path : {plain, destination})
                platform::SetAttributes(path, platform::GetAttributes(path) & ~platform::kAttrReadOnly);
            prompt.Clear();
            EXPECT_TRUE(runJob(-1)) << "the job fails once the file is free";
            platform::faults::Reset();
            EXPECT_TRUE(dataSurvives());
        } else if (c.hold == kReadOnly && c.target == kSource && c.encrypting) {
            // A successful in-place encrypt of a read-only file must carry the read-only bit over
            // to the container.
            EXPECT_TRUE(platform::GetAttributes(destination) & platform::kAttrReadOnly)
                << "the container keeps the plain file's attributes";
        }
        for (const std::u16string& name : ListNames(WorkFolder())) {
            // A work-folder entry starting with Kept- means a file was set aside. Every entry is
            // removed so the next case starts with an empty work folder.
            EXPECT_NE(name.rfind(u"Kept-", 0), 0u) << "a file had to be kept aside: " << Printable(name);
            platform::RemoveFile(WorkFolder() + name);
        }
    }
    // Prints the number of cases and how many of them were refused at first.
    std::printf("%zu held or read-only files, %d refused and done once free, nothing lost\n",
                sizeof cases / sizeof cases[0], refused);
}

}  // namespace

#endif
