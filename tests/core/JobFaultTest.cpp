// Faults at every step of the jobs: after each one the file's data must still
// exist whole, and nothing half-written may stay behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/JobJournal.h"
#include "platform/Text.h"
#include "tests/core/JobFixture.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Wide.h"
#endif

namespace {

// Holds the fault loop shared by the encryption and decryption tests. The fixture supplies the
// drive, the work folder, the scripted prompt and the file helpers.
class JobFaultTest : public JobFixture {
protected:
    // Runs `attempt` with the k-th write operation failing, for k = 1, 2, ...
    // until a run meets no fault, checking the data after every run.
    template <typename Attempt, typename Check>
    void EveryWriteFails(bool persistent, Attempt attempt, Check check) {
        // Each round moves the fault one write later. A round whose job made fewer than k writes
        // met no fault, which ends the loop; 199 rounds without such a run fail the test.
        for (long k = 1; k < 200; ++k) {
            SCOPED_TRACE(::testing::Message() << "write " << k << (persistent ? " and later" : " alone") << " fails");
            // Persistent mode fails write k and every write after it, like a dying drive.
            // Otherwise only write k fails and later writes succeed.
            if (persistent)
                platform::faults::FailWritesFrom(k);
            else
                platform::faults::FailOnlyWrite(k);
            attempt();
            // The count is taken before Reset. Reset comes before the check, so the check's own
            // writes, such as restoring the plain file, run without the injected fault.
            const long writes = platform::faults::WriteCount();
            platform::faults::Reset();
            check();
            // Example: a job that makes 9 writes still reaches write 9 in round 9, but not write
            // 10 in round 10. The loop stops there and prints 9.
            if (writes < k) {
                std::printf("%ld write operations, each made to fail\n", k - 1);
                return;
            }
        }
        FAIL() << "the job never ran without a fault";
    }
};

TEST_F(JobFaultTest, EncryptionSurvivesEveryFailedWrite) {
    // Each route is forced by its settings. Denied mappings push encryption onto streaming. 12000
    // free bytes, under the 20000-byte file, leaves no room for the container, so the work file is
    // used.
    const struct {
        const char* route;
        bool denyMappings;
        long long freeBytes;  // -1: the drive's own figure
        bool persistent;
    } cases[] = {
        {"in memory", false, -1, false},
        {"streaming", true, -1, false},
        {"in memory, drive dying", false, -1, true},
        {"work file, no room to place the container", false, 12000, false},
    };
    const platform::Path plain = drive / u"letter.doc";
    const std::string original = RandomBytes(20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        EveryWriteFails(
            c.persistent,
            [&] {
                // A previous round may have left the file encrypted or changed, so each attempt
                // starts again from the original bytes.
                if (!platform::FileExists(plain) || ReadAll(plain) != original) WriteAll(plain, original);
                // These settings last only until the loop's Reset after each attempt, so every
                // attempt sets them again.
                platform::faults::DenyMappings(c.denyMappings);
                platform::faults::SetFreeBytes(c.freeBytes);
                EncryptInPlace(plain);
            },
            [&] {
                // One path is passed for both roles because encryption in place keeps the file's
                // name for the container.
                EXPECT_TRUE(DataSurvives(plain, plain, original));
                EXPECT_TRUE(NoStrays(drive.path()));
                for (const std::u16string& name : ListNames(WorkFolder())) {
                    // Any file in the work folder whose name starts with "Kept-" is removed, and
                    // the plain file is written again, so the next round begins from the same
                    // state.
                    if (name.rfind(u"Kept-", 0) == 0) {
                        platform::RemoveFile(WorkFolder() + name);
                        WriteAll(plain, original);
                    }
                }
                // Clears this round's prompts, so the next round's checks see only what that round
                // showed.
                prompt.Clear();
            });
    }
}

TEST_F(JobFaultTest, DecryptionSurvivesEveryFailedWrite) {
    const struct {
        const char* route;
        long long freeBytes;
    } cases[] = {{"beside the container", -1}, {"container moved off a full drive", 15000}};
    const platform::Path container = drive / u"report.txt";
    const platform::Path plain = drive / u"report plain.txt";
    const std::string original = RandomBytes(20000, 3);
    const std::string sealed = SealedFile(container, original);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        EveryWriteFails(
            false,
            [&] {
                // Attributes left by a previous round could stop the removal, so they are reset
                // first. Each attempt then starts with no plain file.
                platform::SetAttributes(plain, platform::kAttrNormal);
                platform::RemoveFile(plain);
                // The container is written back only when a previous round left it missing.
                if (!platform::FileExists(container)) WriteAll(container, sealed);
                platform::faults::SetFreeBytes(c.freeBytes);
                CDecryptJob job;
                job.AddWorkItem(MakeDecryptWorkItem(true, container, plain));
                job.Run();
            },
            [&] {
                // A round must end in one of two states: the whole plain file, or no plain file
                // with the sealed container back as it was.
                const bool decrypted = platform::FileExists(plain);
                if (decrypted) {
                    EXPECT_TRUE(ReadAll(plain) == original) << "a plain file appears only complete";
                } else {
                    EXPECT_TRUE(DataSurvives(plain, container, original));
                    EXPECT_TRUE(ReadAll(container) == sealed) << "the container goes back where it was";
                }
                EXPECT_TRUE(NoStrays(drive.path()));
                prompt.Clear();
            });
    }
}

TEST_F(JobFaultTest, CancelAtEveryPhase) {
    const platform::Path plain = drive / u"big.bin";
    const std::string original = RandomBytes(3 << 20);
    const char16_t* encryptPhases[] = {u"Processing file", u"Encrypting File", u"Encrypting", u"Writing", u"Closing"};
    for (const char16_t* phase : encryptPhases) {
        SCOPED_TRACE(Printable(phase));
        WriteAll(plain, original);
        CEncryptJob job;
        // Cancel is called from inside the status callback, so the job stops at the first point
        // where it reports this phase.
        job.onStatus = [&](const std::u16string& status) {
            if (status == phase) job.Cancel();
        };
        const int result = EncryptInPlace(plain, &job);
        // 2 is the result a cancelled run gives, here and in the decryption loop below.
        EXPECT_EQ(result, 2);
        // A cancel at "Closing" may come after the container has taken the file's place, so only
        // the survival of the data is checked then.
        if (std::u16string(phase) != u"Closing") {
            EXPECT_TRUE(ReadAll(plain) == original) << "Cancel leaves the file as it was";
        }
        EXPECT_TRUE(DataSurvives(plain, plain, original));
        EXPECT_TRUE(NoStrays(drive.path()));
    }

    const std::string sealed = SealedFile(plain, original);
    const platform::Path out = drive / u"big.out";
    for (const char16_t* phase : {u"Processing file", u"Decrypting File"}) {
        // -1 keeps the drive's own figure. 2000000 bytes is under the 3 MiB container, so the
        // decryption has too little room on the drive.
        for (long long freeBytes : {-1LL, 2000000LL}) {
            SCOPED_TRACE(::testing::Message() << Printable(phase) << ", free " << freeBytes);
            platform::faults::SetFreeBytes(freeBytes);
            CDecryptJob job;
            job.onStatus = [&](const std::u16string& status) {
                if (status == phase) job.Cancel();
            };
            // The second item decrypts the same container to another name. After a cancel during
            // the first item, it must never start.
            job.AddWorkItem(MakeDecryptWorkItem(true, plain, out));
            job.AddWorkItem(MakeDecryptWorkItem(true, plain, drive / u"never.out"));
            EXPECT_EQ(job.Run(), 2);
            platform::faults::Reset();
            EXPECT_FALSE(platform::FileExists(out)) << "a cancelled plain file is removed";
            EXPECT_FALSE(platform::FileExists(drive / u"never.out")) << "no later item is touched";
            EXPECT_TRUE(ReadAll(plain) == sealed) << "the container stays where it was";
            EXPECT_TRUE(NoStrays(drive.path()));
        }
    }
}

TEST_F(JobFaultTest, TooLittleRoomStopsTheEncryption) {
    const platform::Path plain = drive / u"small.txt";
    WriteAll(plain, "small");
    // 8191 free bytes is refused and 8192 is accepted, so a 5-byte file needs at least 8192 free
    // bytes.
    platform::faults::SetFreeBytes(8191);
    EXPECT_EQ(EncryptInPlace(plain), 0);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), "There is not enough free disk space on the destination drive.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Error");
    EXPECT_EQ(ReadAll(plain), "small");

    prompt.Clear();
    platform::faults::SetFreeBytes(8192);
    EXPECT_EQ(EncryptInPlace(plain), 0);
    EXPECT_TRUE(prompt.shown().empty());
    std::u16string name;
    EXPECT_TRUE(ProbeContainer(plain, &name, 260));
}

TEST_F(JobFaultTest, AWorkFileThatCannotBeMadeIsToldAsSuch) {
    const platform::Path plain = drive / u"letter.doc";
    WriteAll(plain, RandomBytes(20000));
    const std::string original = ReadAll(plain);
    // A temporary folder that is not there: no work file can be made in it.
    UseTempFolder(temp / u"gone" + platform::kPathSeparator + u"deeper");
    platform::faults::SetFreeBytes(12000);
    EncryptInPlace(plain);
    // Faults and the temporary folder are restored before the first ASSERT, so an early return on
    // failure cannot skip the restore.
    platform::faults::Reset();
    UseTempFolder(temp.path());
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), "Error: failed to open output file.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Encryption Process");
    EXPECT_TRUE(ReadAll(plain) == original);
}

TEST_F(JobFaultTest, DecryptionRoomMessage) {
    const platform::Path container = drive / u"c.txt";
    WriteAll(container, RandomBytes(5000));
    ASSERT_EQ(EncryptInPlace(container), 0);
    const uint64_t length = ReadAll(container).size();
    // One byte short of the container's length. For a 5100-byte container, the message would ask
    // for at least 13196 bytes (the length plus 8096) and report 5099 available.
    platform::faults::SetFreeBytes(static_cast<long long>(length) - 1);
    CDecryptJob job;
    job.AddWorkItem(MakeDecryptWorkItem(false, container, drive / u"d.txt"));
    EXPECT_EQ(job.Run(), 1);
    ASSERT_EQ(prompt.shown().size(), 1u);
    // The message names the root of the destination's drive, not the container's folder.
    const std::string root = Printable(platform::DriveRootOf(drive / u"d.txt"));
    EXPECT_EQ(Printable(prompt.shown()[0].text), "There are not enough bytes free on " + root + " to decrypt " +
                                                     Printable(container) + ".\r\n\r\nAt least " +
                                                     std::to_string(length + 8096) + " bytes are required and only " +
                                                     std::to_string(length - 1) + " are available.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Copy Error.");
    EXPECT_FALSE(platform::FileExists(drive / u"d.txt"));
}

TEST_F(JobFaultTest, FourGigabyteFileIsRefusedUntouched) {
    const platform::Path huge = drive / u"huge.img";
    WriteAll(huge, "x");
    std::error_code ec;
#ifdef _WIN32
    const std::filesystem::path fsPath(std::wstring(huge.begin(), huge.end()));
#else
    const std::filesystem::path fsPath(platform::ToUtf8(huge));
#endif
    // 0x100000000 is 2^32 bytes, one more than a 32-bit count can hold.
    std::filesystem::resize_file(fsPath, 0x100000000ull, ec);  // sparse: no real space used
    if (ec) GTEST_SKIP() << "no sparse 4 GiB file here";
    // This refusal also returns 0, as a finished encryption does. The prompt and the unchanged
    // size are what show that it was refused.
    EXPECT_EQ(EncryptInPlace(huge), 0);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Error");
    EXPECT_NE(Printable(prompt.shown()[0].text).find("4 GB or larger"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(fsPath, ec), 0x100000000ull);
    std::u16string name;
    EXPECT_FALSE(ProbeContainer(huge, &name, 260));
    EXPECT_TRUE(NoStrays(drive.path()));
}

#ifdef _WIN32
// test.sh links the small drive as drive S:, so that it has a root of its own.
platform::Path SmallDriveRoot(const char*) { return u"S:\\"; }
#else
// Off Windows the drive is the mounted folder named by the variable. A separator is appended so
// file names can follow it directly.
platform::Path SmallDriveRoot(const char* unixPath) { return platform::FromUtf8(unixPath) + u"/"; }
#endif

// A real drive too small to hold a file and its container at once.
TEST_F(JobFaultTest, RealFullDriveRoundTrip) {
    const char* mount = std::getenv("VAULTKEEP_SMALL_DRIVE");
    // The test needs a small drive prepared outside it, and is skipped when the variable is unset
    // or empty.
    if (!mount || !*mount) GTEST_SKIP() << "no small drive mounted";
    const platform::Path root = SmallDriveRoot(mount);
    const platform::Path plain = root + u"photo.raw";
    const std::string original = RandomBytes(300 * 1024, 11);
    WriteAll(plain, original);

    CEncryptJob encrypt;
    bool throughWorkFile = false;
    // The work-file status shows that a drive this small sent the encryption through the work
    // file. |= keeps the flag true once the status has been seen.
    encrypt.onStatus = [&](const std::u16string& status) {
        throughWorkFile |= status == u"Copying work file to destination - Can't abort";
    };
    EXPECT_EQ(EncryptInPlace(plain, &encrypt), 0);
    EXPECT_TRUE(throughWorkFile);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(Decipher(plain) == original);

    CDecryptJob decrypt;
    decrypt.AddWorkItem(MakeDecryptWorkItem(true, plain, root + u"photo copy.raw"));
    // The container is gone after this decryption, as the FileExists check below confirms. Only
    // the plain copy remains.
    EXPECT_EQ(decrypt.Run(), 1);
    EXPECT_TRUE(ReadAll(root + u"photo copy.raw") == original);
    EXPECT_FALSE(platform::FileExists(plain));
    EXPECT_TRUE(NoStrays(root));
    platform::RemoveFile(root + u"photo copy.raw");
}

// The same real drive filled to every level, so that its room runs out at
// every phase of both jobs in turn. Told the truth about the free space, the
// jobs choose their route; told there is room, they meet the full drive in
// the middle of a write (the header, the payload, the trailer, the flush).
// Whatever each job could do, nothing is lost and nothing half-written stays.
TEST_F(JobFaultTest, RealDriveFilledToEveryLevel) {
    const char* mount = std::getenv("VAULTKEEP_SMALL_DRIVE");
    if (!mount || !*mount) GTEST_SKIP() << "no small drive mounted";
    const platform::Path root = SmallDriveRoot(mount);
    const platform::Path plain = root + u"photo.raw";
    const platform::Path copy = root + u"photo copy.raw";
    const platform::Path filler = root + u"filler.bin";
    // 120 KiB of data meets free room of 0 to 160 KiB in 8 KiB steps. That is 21 levels for each
    // of the four combinations of job and claim, 84 rounds in all.
    const std::string original = RandomBytes(120 * 1024, 17);
    const std::string sealed = SealedFile(plain, original);
    int levels = 0, completed = 0;
    for (const bool encrypting : {true, false})
        for (const bool claimRoom : {false, true}) {
            SCOPED_TRACE(encrypting ? "encryption" : "decryption");
            SCOPED_TRACE(claimRoom ? "free space claimed" : "free space told");
            for (uint64_t leave = 0; leave <= 160 * 1024; leave += 8 * 1024) {
                SCOPED_TRACE(::testing::Message() << leave / 1024 << " KiB left free");
                // Each level starts from a clean drive: the filler and both files from the
                // previous level are removed first.
                for (const platform::Path& path : {filler, plain, copy}) platform::RemoveFile(path);
                WriteAll(plain, encrypting ? original : sealed);
                uint64_t free = 0;
                ASSERT_TRUE(platform::FreeBytesFor(root, &free));
                // The filler takes all but `leave` bytes of the real free space. Example: with 500
                // KiB free and leave at 8 KiB, the filler is 492 KiB. A drive with less free room
                // than `leave` gets no filler.
                if (free > leave) WriteAll(filler, std::string(static_cast<size_t>(free - leave), '\0'));
                // Claiming 1 GiB hides the shortage, so the job picks a route that needs room and
                // meets the full drive during its writes.
                if (claimRoom) platform::faults::SetFreeBytes(1LL << 30);
                bool done = false;
                if (encrypting) {
                    done = EncryptInPlace(plain) == 0 && Decipher(plain) == original;
                    EXPECT_TRUE(DataSurvives(plain, plain, original));
                } else {
                    CDecryptJob job;
                    job.AddWorkItem(MakeDecryptWorkItem(true, plain, copy));
                    job.Run();
                    // A copy counts as done only if every byte is right. Otherwise it must not
                    // exist at all.
                    done = platform::FileExists(copy) && ReadAll(copy) == original;
                    if (!done) {
                        EXPECT_FALSE(platform::FileExists(copy)) << "a plain file appears only complete";
                        EXPECT_TRUE(DataSurvives(root + u"none", plain, original));
                    }
                }
                platform::faults::Reset();
                EXPECT_TRUE(NoStrays(root));
                if (!done) {
                    // A job may refuse, but it must always say so.
                    EXPECT_FALSE(prompt.shown().empty()) << "a job that did not finish says so";
                }
                ++levels;
                // done adds as 0 or 1, so completed counts the rounds that finished.
                completed += done;
                // Leftovers in the work folder are cleared at every level, so one level's files
                // cannot affect the next.
                for (const std::u16string& name : ListNames(WorkFolder())) platform::RemoveFile(WorkFolder() + name);
                prompt.Clear();
            }
        }
    for (const platform::Path& path : {filler, plain, copy}) platform::RemoveFile(path);
    std::printf("%d fill levels of a real drive, %d jobs completed, the rest refused, nothing lost\n", levels,
                completed);
}

}  // namespace

namespace {

// The drive pulled out in the middle of a job, then plugged in again: its
// folder is moved away, so that no new file on it can be opened, and every
// write from then on fails, as on a device that is gone. Whatever the job did
// meanwhile, the file's data is on the drive once it is back, or kept and
// named. Wine moves a folder with files open in it, as POSIX does; Windows
// itself refuses, and there the test says it cannot pull the drive.
class DriveVanishesTest : public JobFixture {
protected:
    // Moves a whole folder in one call, so the drive's folder vanishes in one step and later comes
    // back the same way.
    static bool MoveFolder(const platform::Path& from, const platform::Path& to) {
#ifdef _WIN32
        return MoveFileW(platform::W(from), platform::W(to)) != 0;
#else
        return std::rename(platform::ToUtf8(from).c_str(), platform::ToUtf8(to).c_str()) == 0;
#endif
    }
};

TEST_F(DriveVanishesTest, AtEveryWriteOfEitherJobNothingIsLost) {
    const platform::Path plain = drive / u"letter.doc";
    const platform::Path decrypted = drive / u"letter plain.doc";
    const std::string original = RandomBytes(20000, 13);
    platform::Path here = drive.path();
    while (!here.empty() && (here.back() == u'/' || here.back() == u'\\')) here.pop_back();
    const platform::Path gone = here + u".unplugged";
    const struct {
        const char* what;
        bool encrypting;
        long long freeBytes;
        bool hostDiskFull;
    } cases[] = {{"encryption", true, -1, false},
                 {"encryption through the work file", true, 12000, false},
                 {"encryption through the work file, computer's disk full", true, 12000, true},
                 {"decryption", false, -1, false},
                 {"decryption off a full drive", false, 15000, false},
                 {"decryption off a full drive, computer's disk full", false, 15000, true}};
    // Sealed once before the loops. Each decryption round writes these bytes back as the
    // container.
    const std::string sealed = SealedFile(plain, original);
    long faults = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (long k = 1; k < 100; ++k) {
            SCOPED_TRACE(::testing::Message() << "unplugged at write " << k);
            platform::RemoveFile(decrypted);
            WriteAll(plain, c.encrypting ? original : sealed);
            bool reached = false, unplugged = false;
            platform::faults::SetFreeBytes(c.freeBytes);
            // At the k-th write the drive's folder is moved away and every later write under it
            // fails, so the job loses its device in the middle of its work.
            platform::faults::AtWrite(k, [&] {
                reached = true;
                unplugged = MoveFolder(here, gone);
                platform::faults::FailWritesUnder(here);
                // The computer's own disk full as well: what is left in the
                // temporary folder must still be found by the next start.
                if (c.hostDiskFull) platform::faults::FailWritesFrom(1);
            });
            if (c.encrypting) {
                EncryptInPlace(plain);
            } else {
                CDecryptJob job;
                job.AddWorkItem(MakeDecryptWorkItem(true, plain, decrypted));
                job.Run();
            }
            platform::faults::Reset();
            // Only a round that reached write k moved the folder, so only that round moves it
            // back. A failed move stops the test, since the checks would then be about a drive
            // that never vanished.
            if (reached) {
                ASSERT_TRUE(unplugged) << "the drive's folder could not be moved away";
                ASSERT_TRUE(MoveFolder(gone, here));
            }
            // Recovery runs, as the next start would, on the drive once it is back, and only then
            // is the data checked.
            RecoverInterruptedJobs(drive.path());
            if (c.encrypting) {
                EXPECT_TRUE(DataSurvives(plain, plain, original));
            } else if (platform::FileExists(decrypted) && ReadAll(decrypted) == original) {
                SUCCEED();
            } else {
                EXPECT_FALSE(platform::FileExists(decrypted)) << "a plain file appears only complete";
                EXPECT_TRUE(DataSurvives(drive / u"none", plain, original));
            }
            for (const std::u16string& name : ListNames(WorkFolder())) platform::RemoveFile(WorkFolder() + name);
            prompt.Clear();
            // A job that finished before write k met no fault, and no larger k would reach a write
            // either, so this case ends here.
            if (!reached) break;
            // Counts only the rounds in which the drive was pulled during the job.
            ++faults;
        }
    }
    std::printf("drive unplugged at %ld different writes, nothing lost\n", faults);
}

}  // namespace
