// A run cut short while a job's work file was the only copy of a file: the
// next start puts it back on the drive, or keeps it and says where.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/JobJournal.h"
#include "platform/Faults.h"
#include "platform/Text.h"
#include "tests/core/JobFixture.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

class JobRecoveryTest : public JobFixture {
protected:
    // The state a run leaves when it is killed right after it removed the file
    // on the drive: the whole container in the work folder, with its note.
    std::string Interrupted(JobJournal::Kind kind, const platform::Path& source, const platform::Path& destination,
                            const platform::Path& workName) {
        const platform::Path plain = temp / u"made.txt";
        WriteAll(plain, original);
        EXPECT_EQ(EncryptInPlace(plain), 0);
        const std::string sealed = ReadAll(plain);
        platform::RemoveFile(plain);
        WriteAll(WorkFolder() + workName, sealed);
        EXPECT_TRUE(WriteJobJournal(WorkFolder() + workName, {kind, source, destination}));
        return sealed;
    }

    std::string original = RandomBytes(5000, 11);
};

TEST_F(JobRecoveryTest, TheOnlyCopyGoesBackWhereItBelongs) {
    const struct {
        const char* what;
        JobJournal::Kind kind;
        const char16_t* workName;
        const char* expected;  // start of the message
    } cases[] = {
        {"encryption", JobJournal::Kind::kEncrypt, u"Vaultkeep.dat", "Vaultkeep was interrupted while it encrypted"},
        {"decryption", JobJournal::Kind::kDecrypt, u"WorkFile.dat", "Vaultkeep was interrupted while it decrypted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Path plain = drive / u"letter.doc";
        const platform::Path container = drive / u"letter.vxx";
        const bool encrypting = c.kind == JobJournal::Kind::kEncrypt;
        const std::string sealed =
            Interrupted(c.kind, encrypting ? plain : container, encrypting ? container : plain, c.workName);
        WriteAll(drive / u"~vk0123abcd.tmp", "half a container");

        const std::vector<std::u16string> told = RecoverInterruptedJobs(drive.path());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(Printable(told[0]).rfind(c.expected, 0), 0u) << Printable(told[0]);
        EXPECT_NE(told[0].find(container), std::u16string::npos) << "the message says where the file is";
        EXPECT_TRUE(ReadAll(container) == sealed);
        EXPECT_EQ(Decipher(container), original);
        EXPECT_TRUE(NoStrays(drive.path()));
        EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty()) << "a second start has nothing to say";
        platform::RemoveFile(container);
    }
}

TEST_F(JobRecoveryTest, AJobBesideAnInterruptedOneLeavesItsWorkFileAlone) {
    // A run was killed while its work file was the only copy of letter.doc;
    // before any start recovers it, another job (the command line beside the
    // window) needs a work file too.
    const platform::Path letter = drive / u"letter.doc";
    const platform::Path letterContainer = drive / u"letter.vxx";
    const std::string sealed = Interrupted(JobJournal::Kind::kEncrypt, letter, letterContainer, u"Vaultkeep.dat");
    const platform::Path other = drive / u"other.txt";
    const std::string otherText = RandomBytes(20000, 5);
    WriteAll(other, otherText);
    bool throughWorkFile = false;
    // Too little room for the container beside the plain file, until the
    // job has chosen its work file.
    platform::faults::SetFreeBytes(12000);
    platform::faults::AtWrite(1, [&] {
        throughWorkFile = true;
        platform::faults::SetFreeBytes(-1);
    });
    EXPECT_EQ(EncryptInPlace(other), 0);
    platform::faults::Reset();
    ASSERT_TRUE(throughWorkFile);
    EXPECT_EQ(Decipher(other), otherText);
    EXPECT_TRUE(ReadAll(WorkFolder() + u"Vaultkeep.dat") == sealed)
        << "the second job wrote over the only copy of the interrupted one's file";

    const std::vector<std::u16string> told = RecoverInterruptedJobs(drive.path());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(Decipher(letterContainer), original);
    EXPECT_TRUE(NoStrays(drive.path()));
}

TEST_F(JobRecoveryTest, AWholeDriveKeepsItsFilesAndTheWorkFileGoes) {
    const platform::Path plain = drive / u"letter.doc";
    const platform::Path container = drive / u"letter.vxx";
    // Killed before the plain file was removed.
    const std::string sealed = Interrupted(JobJournal::Kind::kEncrypt, plain, container, u"Vaultkeep.dat");
    WriteAll(plain, original);
    EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty());
    EXPECT_EQ(ReadAll(plain), original);
    EXPECT_FALSE(platform::FileExists(container));
    EXPECT_TRUE(NoStrays(drive.path()));

    // Killed after the container was placed, before the work file was removed.
    platform::RemoveFile(plain);
    Interrupted(JobJournal::Kind::kEncrypt, plain, container, u"Vaultkeep.dat");
    WriteAll(container, sealed);
    EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty());
    EXPECT_TRUE(ReadAll(container) == sealed);
    EXPECT_TRUE(NoStrays(drive.path()));

    // A work file without a note was never the only copy.
    WriteAll(WorkFolder() + u"WorkFile.dat", sealed);
    EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty());
    EXPECT_TRUE(NoStrays(drive.path()));
}

TEST_F(JobRecoveryTest, WhatCannotGoBackIsKeptAndNamedAtEveryStart) {
    const platform::Path gone = drive / u"Removed folder" + platform::kPathSeparator + u"letter.vxx";
    Interrupted(JobJournal::Kind::kEncrypt, drive / u"Removed folder" + platform::kPathSeparator + u"letter.doc", gone,
                u"Vaultkeep.dat");
    std::vector<std::u16string> told = RecoverInterruptedJobs(drive.path());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(gone), std::u16string::npos);
    EXPECT_TRUE(DataSurvives(drive / u"none", gone, original)) << "a kept copy holds the file";

    told = RecoverInterruptedJobs(drive.path());
    ASSERT_EQ(told.size(), 1u) << "the kept copy is named again";
    EXPECT_EQ(Printable(told[0]).rfind("An encrypted copy of a file that could not be put back", 0), 0u);

    // With every write failing (the computer's disk full), the file can go
    // neither back nor aside: it stays with its note for a later start.
    for (const std::u16string& name : ListNames(WorkFolder())) platform::RemoveFile(WorkFolder() + name);
    Interrupted(JobJournal::Kind::kEncrypt, drive / u"Removed folder" + platform::kPathSeparator + u"letter.doc", gone,
                u"Vaultkeep.dat");
    platform::faults::FailWritesFrom(1);
    told = RecoverInterruptedJobs(drive.path());
    platform::faults::Reset();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(WorkFolder() + u"Vaultkeep.dat"), std::u16string::npos) << Printable(told[0]);
    EXPECT_TRUE(platform::FileExists(JournalPathOf(WorkFolder() + u"Vaultkeep.dat"))) << "the note went";
    told = RecoverInterruptedJobs(drive.path());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(DataSurvives(drive / u"none", gone, original)) << "kept once the disk has room";

    // A note cut short was being written while the drive was still whole.
    for (const std::u16string& name : ListNames(WorkFolder())) platform::RemoveFile(WorkFolder() + name);
    WriteAll(WorkFolder() + u"Vaultkeep.dat", "container bytes");
    WriteAll(WorkFolder() + u"Vaultkeep.dat.job", "encrypt\nC:\\half a pa");
    EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty());
    EXPECT_TRUE(NoStrays(drive.path()));

    // A file of another drive stays away from this one.
    const platform::Path elsewhere = temp / u"letter.vxx";
    Interrupted(JobJournal::Kind::kEncrypt, temp / u"letter.doc", elsewhere, u"Vaultkeep.dat");
    told = RecoverInterruptedJobs(drive.path());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(elsewhere), std::u16string::npos);
    EXPECT_FALSE(platform::FileExists(elsewhere));
    EXPECT_TRUE(DataSurvives(drive / u"none", elsewhere, original)) << "a kept copy holds the file";
}

// The plain copy of a file an interrupted mount was writing is encrypted into
// place, but only under its own vault's key and never while its mount runs.
TEST_F(JobRecoveryTest, ASavedCopyIsSealedOnlyByItsVaultAndOnlyOnceItsMountIsGone) {
    const uint32_t ourKey = KeyIdOf(g_vaultKey);
    const struct {
        const char* what;
        uint32_t keyId;
        bool mountRuns;
        bool onThisDrive;
        const char* expected;  // start of the message; empty: nothing said
        bool sealed;
    } cases[] = {
        {"its mount is gone", ourKey, false, true, "Vaultkeep was interrupted while it saved", true},
        {"another vault's copy", ourKey ^ 1, false, true, "A file that was being saved as", false},
        {"another drive's copy", ourKey, false, false, "A file that was being saved as", false},
#ifndef _WIN32
        {"its mount still runs", ourKey, true, true, "", false},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Path workFile = WorkFolder() + u"Saving-0123abcd.dat";
        const platform::Path place = (c.onThisDrive ? drive.path() : temp.path()) + u"0123.vxx";
        WriteAll(workFile, original);
        JobJournal note{JobJournal::Kind::kSeal, drive / u"report.txt", place};
        note.keyId = c.keyId;
#ifndef _WIN32
        note.processId = c.mountRuns ? static_cast<uint32_t>(getppid()) : 0;
#endif
        ASSERT_TRUE(WriteJobJournal(workFile, note));
        WriteAll(drive / u"~vk0123abcd.tmp", "half a container");

        const std::vector<std::u16string> told = RecoverInterruptedJobs(drive.path());
        if (*c.expected) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(Printable(told[0]).rfind(c.expected, 0), 0u) << Printable(told[0]);
        } else {
            EXPECT_TRUE(told.empty());
        }
        EXPECT_EQ(c.sealed, platform::FileExists(place));
        if (c.sealed) {
            EXPECT_EQ(Decipher(place), original);
            EXPECT_TRUE(NoStrays(drive.path()));
        } else {
            EXPECT_EQ(ReadAll(workFile), original) << "the plain copy waits";
            EXPECT_TRUE(platform::FileExists(JournalPathOf(workFile))) << "with its note";
        }
        platform::RemoveFile(place);
        platform::RemoveFile(drive / u"~vk0123abcd.tmp");
        platform::RemoveFile(workFile);
        RemoveJobJournal(workFile);
    }
#ifndef _WIN32
    // A running mount notes an empty copy just before it makes it.
    const platform::Path workFile = WorkFolder() + u"Saving-4567cdef.dat";
    JobJournal note{JobJournal::Kind::kSeal, drive / u"new.txt", drive / u"4567.vxx"};
    note.keyId = ourKey;
    note.processId = static_cast<uint32_t>(getppid());
    ASSERT_TRUE(WriteJobJournal(workFile, note));
    EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty());
    EXPECT_TRUE(platform::FileExists(JournalPathOf(workFile))) << "the running mount's note stays";
    note.processId = 0;
    ASSERT_TRUE(WriteJobJournal(workFile, note));
    EXPECT_TRUE(RecoverInterruptedJobs(drive.path()).empty());
    EXPECT_FALSE(platform::FileExists(JournalPathOf(workFile))) << "a gone mount's note without its copy goes";
#endif
}

#ifndef _WIN32
TEST_F(JobRecoveryTest, AnOpenedCopyThatMakesRoomIsOverwrittenBeforeItGoes) {
    // A decrypted copy in the work folder, encrypted back through the work
    // file because the drive is too full for both. The fixed free-space figure
    // never grows, so the container cannot be placed and the copy is written
    // back: the bytes of the copy that made room must not be on the disk.
    const platform::Path copy = WorkFolder() + u"report.txt";
    const platform::Path container = drive / u"report.vxx";
    const std::string edited = RandomBytes(20000, 9);
    WriteAll(copy, edited);
    const std::string witness = platform::ToUtf8(temp / u"witness");
    ASSERT_EQ(link(platform::ToUtf8(copy).c_str(), witness.c_str()), 0);
    platform::faults::SetFreeBytes(12000);
    CEncryptJob job;
    job.AddWorkItem(MakeEncryptWorkItem(true, copy, container, u"report.txt"));
    job.Run();
    platform::faults::Reset();
    EXPECT_TRUE(ReadAll(copy) == edited) << "the copy is written back whole";
    EXPECT_TRUE(ReadAll(platform::FromUtf8(witness)) == std::string(edited.size(), '\0'))
        << "the removed copy's bytes stayed on the disk";
    EXPECT_TRUE(NoStrays(drive.path()));
}
#endif

// The killed process of the test below: encrypts or decrypts through the work
// file and ends abruptly at the write operation it is told.
constexpr char kChildVariable[] = "VAULTKEEP_KILLED_JOB";
constexpr int kKilledExitCode = 77;

// The child's job, from its environment (MinGW's getenv can miss what Wine passes).
std::string ChildJob() {
#ifdef _WIN32
    char value[4096] = {};
    const DWORD length = GetEnvironmentVariableA(kChildVariable, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
#else
    const char* value = std::getenv(kChildVariable);
    return value ? value : "";
#endif
}

// Runs this test program as the child with `job`; its exit code, or -1.
int RunChild(const std::string& job) {
#ifdef _WIN32
    char self[MAX_PATH] = {};
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return -1;
    std::string command = std::string("\"") + self + "\" --gtest_filter=KilledJobChild.* --gtest_brief=1";
    SetEnvironmentVariableA(kChildVariable, job.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(kChildVariable, nullptr);
    if (!started) return -1;
    // A child that never reaches its kill must fail the test, not hang it.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
#else
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        setenv(kChildVariable, job.c_str(), 1);
        execl(self, self, "--gtest_filter=KilledJobChild.*", "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

TEST(KilledJobChild, RunsOnlyWhenStartedByTheTest) {
    const std::string job = ChildJob();
    if (job.empty()) GTEST_SKIP() << "started by KilledJobTest only";
    // The job's messages must not wait for a click nobody gives.
    ScriptedPrompt prompt;
    char mode[16] = {};
    char drive[1024] = {};
    char temp[1024] = {};
    long exitAt = 0;
    char key[65] = {};
    ASSERT_EQ(std::sscanf(job.c_str(), "%15[^|]|%1023[^|]|%1023[^|]|%ld|%64s", mode, drive, temp, &exitAt, key), 5);
    for (int i = 0; i < 32; ++i) {
        unsigned byte = 0;
        std::sscanf(key + 2 * i, "%2x", &byte);
        g_vaultKey.fileKey[i] = static_cast<uint8_t>(byte);
    }
    OpenSession(g_vaultKey);
    UseTempFolder(platform::FromUtf8(temp));
    SetJobView(nullptr);
    const platform::Path folder = platform::FromUtf8(drive);
    const bool encrypting = std::string(mode) == "encrypt";
    platform::faults::SetFreeBytes(encrypting ? 12000 : 15000);
    platform::faults::ExitAtWrite(exitAt);
    if (encrypting) {
        CEncryptJob job;
        job.AddWorkItem(MakeEncryptWorkItem(true, folder + u"letter.doc", folder + u"letter.doc", u"letter.doc"));
        job.Run();
    } else {
        CDecryptJob job;
        job.AddWorkItem(MakeDecryptWorkItem(true, folder + u"letter.doc", folder + u"letter plain.doc"));
        job.Run();
    }
}

class KilledJobTest : public JobFixture {
protected:
    // Runs the child killed at write `k`; its exit code (77 when it ended by the kill).
    int RunKilledAt(const char* mode, long k) {
        std::string key;
        char hex[3];
        for (uint8_t byte : g_vaultKey.fileKey) {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            key += hex;
        }
        const std::string job = std::string(mode) + "|" + platform::ToUtf8(drive.path()) + "|" +
                                platform::ToUtf8(temp.path()) + "|" + std::to_string(k) + "|" + key;
        return RunChild(job);
    }
};

TEST_F(KilledJobTest, AKillAtAnyWriteLosesNothingOnceTheNextStartHasRun) {
    const platform::Path plain = drive / u"letter.doc";
    const platform::Path decrypted = drive / u"letter plain.doc";
    const std::string original = RandomBytes(20000, 5);
    const std::string sealed = SealedFile(plain, original);
    for (const char* mode : {"encrypt", "decrypt"}) {
        SCOPED_TRACE(mode);
        long k = 1;
        for (;; ++k) {
            SCOPED_TRACE(::testing::Message() << "killed at write " << k);
            platform::RemoveFile(decrypted);
            WriteAll(plain, std::string(mode) == "encrypt" ? original : sealed);
            const int code = RunKilledAt(mode, k);
            EXPECT_TRUE(code == 0 || code == kKilledExitCode) << "the child ended with code " << code;
            const bool killed = code == kKilledExitCode;
            RecoverInterruptedJobs(drive.path());
            if (std::string(mode) == "encrypt") {
                EXPECT_TRUE(DataSurvives(plain, plain, original));
            } else if (platform::FileExists(decrypted)) {
                EXPECT_TRUE(ReadAll(decrypted) == original) << "a plain file appears only complete";
            } else {
                EXPECT_TRUE(ReadAll(plain) == sealed) << "the container is back on the drive";
            }
            EXPECT_TRUE(NoStrays(drive.path()));
            for (const std::u16string& name : ListNames(WorkFolder())) platform::RemoveFile(WorkFolder() + name);
            if (!killed || k > 200) break;
        }
        std::printf("%s: killed at each of %ld write operations\n", mode, k - 1);
        EXPECT_GT(k, 3) << "the kills reached into the job";
    }
}

}  // namespace
