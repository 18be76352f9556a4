/*
 * Tests the encrypted configuration record kept in the global g_config: saving and loading every
 * field, file size and attributes, the free-space check, failing writes, refusing files that this
 * drive's key does not open, and keeping unopenable files aside under time-stamped names.
 * VaultFixture provides the drive folder, a recorder of shown prompts and helpers such as
 * SetUpVault, Restart, LoginCheck and OpenSession. Most tests save, Restart to drop in-memory
 * state, then Load and log in again to prove what actually reached the disk. platform::faults
 * makes free space or individual writes fail on demand, and it is Reset before any later save.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "crypto/Rijndael.h"
#include "platform/Text.h"
#include "rules/ListTexts.h"
#include "tests/core/VaultFixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif
#include "vault/VaultSession.h"

namespace {

using platform::Path;

class VaultConfigTest : public VaultFixture {};

TEST(CrtRandTest, DrawsTheRuntimeSequence) {
    // The first draws of the C runtime's rand() without srand.
    CCrtRand rand;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(rand.Next(), value);
    // Seed(1) restarts the same sequence, so seeding with 1 is the same as not seeding at all.
    rand.Seed(1);
    EXPECT_EQ(rand.Next(), 41);
}

TEST_F(VaultConfigTest, SavedFileLoadsBackWithEveryField) {
    SetUpVault(u"correct horse", u"Rex");
    // A negative and a zero value go through save and load unchanged, so the test can see that
    // these fields are not clamped.
    g_config.setIdleCloseMinutes(-3);
    g_config.setShowAttributes(0);
    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    uint8_t saved[kConfigRecordBytes];
    std::memcpy(saved, g_config.record, sizeof saved);

    Restart();
    ASSERT_TRUE(g_config.Load());
    // The first 256 bytes are the filler that each save draws again, so only the bytes after them
    // are compared.
    EXPECT_EQ(0, std::memcmp(saved + 256, g_config.record + 256, kConfigRecordBytes - 256))
        << "every byte after the filler must load back as saved, apart from keyId";
    EXPECT_EQ(g_config.idleCloseMinutes(), -3);
    EXPECT_EQ(g_config.showAttributes(), 0u);
    EXPECT_EQ(g_config.scrambleNames(), 1u);
    EXPECT_EQ(g_config.keyId(), 0u) << "no login yet in this process";
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(VaultConfigTest, FileSizeAttributesAndFreshBytesOnEverySave) {
    SetUpVault(u"password", u"answer");
    const Path file = g_config.FilePath();
    const uint32_t attributes = platform::GetAttributes(file);
    // The file is read-only on every platform. The hidden and system bits are checked only on
    // Windows.
    EXPECT_TRUE(attributes & platform::kAttrReadOnly);
#ifdef _WIN32
    EXPECT_TRUE(attributes & platform::kAttrHidden);
    EXPECT_TRUE(attributes & platform::kAttrSystem);
#endif
    const std::string first = ReadAll(file);

    // A second save must replace the read-only, hidden, system file.
    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    const std::string second = ReadAll(file);
    // The leading record bytes of the file differ between two saves even though no option changed.
    EXPECT_NE(first.substr(0, kConfigRecordBytes), second.substr(0, kConfigRecordBytes))
        << "an unchanged record must still be saved with a new filler";
    for (const std::string* bytes : {&first, &second}) {
        // The file is the record plus a trailer, and every save must land between 2176 and 43135
        // bytes.
        EXPECT_GE(bytes->size(), 2176u);
        EXPECT_LE(bytes->size(), 43135u);
    }
    // A successful save leaves no temporary file behind.
    EXPECT_FALSE(platform::FileExists(drive / kConfigTempFileName));

    Restart();
    ASSERT_TRUE(g_config.Load());
    EXPECT_TRUE(LoginCheck(u"password"));
}

TEST_F(VaultConfigTest, SizesAcrossManySavesStayInRange) {
    SetUpVault(u"password", u"answer");
    for (int i = 0; i < 40; ++i) {
        // Each round seeds g_crtRand with a different value, so the 40 saves draw different sizes
        // and each one is checked against both bounds.
        g_crtRand.Seed(static_cast<uint32_t>(i * 7919));
        ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
        const size_t size = ReadAll(g_config.FilePath()).size();
        ASSERT_GE(size, 2176u);
        ASSERT_LE(size, 43135u);
    }
}

TEST_F(VaultConfigTest, LoadRefusesQuietly) {
    struct Case {
        const char* what;
        void (*spoil)(CVaultConfig& config, const Path& file);
    };
    // Each case spoils either the file or the in-memory configKey bytes taken from the drive's
    // identity. In every case Load must return false and leave memory as it was.
    const Case cases[] = {
        {"no file", [](CVaultConfig&, const Path& file) { platform::RemoveFile(file); }},
        {"short file",
         [](CVaultConfig&, const Path& file) {
             const std::string bytes = ReadAll(file);
             WriteAll(file, bytes.substr(0, kConfigRecordBytes - 1));
         }},
        {"other serial number", [](CVaultConfig& config, const Path&) { config.configKey[0] ^= 0x01; }},
        {"other sectors per cluster", [](CVaultConfig& config, const Path&) { config.configKey[8] ^= 0x80; }},
        {"other cluster count", [](CVaultConfig& config, const Path&) { config.configKey[13] ^= 0x01; }},
        {"other format mark",
         [](CVaultConfig& config, const Path& file) {
             uint8_t record[kConfigRecordBytes];
             std::memcpy(record, config.record, sizeof record);
             // The record is sealed again with the correct key and a changed format mark, so only
             // the mark differs from a valid file, and that check alone has to refuse it.
             record[CVaultConfig::kFormatMark + 3] = 0x07;
             uint8_t sealed[kConfigRecordBytes];
             CRijndael cipher;
             // configKey is passed as both key arguments, and CBC matches the mode used for a
             // valid file. Everything in the record except the mark therefore reads as valid.
             cipher.SetKey(config.configKey, config.configKey, 32);
             cipher.EncryptBuffer(record, sealed, sizeof sealed, CRijndael::CBC);
             std::string bytes = ReadAll(file);
             bytes.replace(0, sizeof sealed, reinterpret_cast<const char*>(sealed), sizeof sealed);
             WriteAll(file, bytes);
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh process state and a fresh vault, so one spoiled file
        // cannot carry over into the next case.
        ResetProcessState(drive.path());
        SetUpVault(u"password", u"answer");
        ASSERT_TRUE(LoginCheck(u"password"));
        OpenSession(g_vaultKey);
        uint8_t before[kConfigRecordBytes];
        std::memcpy(before, g_config.record, sizeof before);
        // Read-only is cleared so that the spoiling step can rewrite or remove the file.
        platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
        c.spoil(g_config, g_config.FilePath());
        EXPECT_FALSE(g_config.Load()) << c.what;
        EXPECT_EQ(0, std::memcmp(before, g_config.record, sizeof before))
            << c.what << ": a refused file must leave the record in memory as it was";
        EXPECT_EQ(g_config.keyId(), KeyIdOf(g_vaultKey)) << c.what << ": a refused reload must keep the key id";
        EXPECT_FALSE(LoginCheck(u"password")) << c.what;
    }
    EXPECT_TRUE(prompt.shown().empty()) << "a refused configuration is not reported to the user";
}

TEST_F(VaultConfigTest, KeyIdFollowsTheUnwrappedKey) {
    SetUpVault(u"password", u"answer");
    Restart();
    g_config.setKeyId(77);
    ASSERT_TRUE(g_config.Load());
    EXPECT_EQ(g_config.keyId(), 0u) << "before any login the key block is all zero";

    ASSERT_TRUE(LoginCheck(u"password"));
    OpenSession(g_vaultKey);
    const uint8_t* k = setupFileKey;
    // keyId is the first four bytes of the setup file key read big-endian: bytes 12 34 56 78 give
    // 0x12345678.
    EXPECT_EQ(g_config.keyId(), (uint32_t(k[0]) << 24) | (uint32_t(k[1]) << 16) | (uint32_t(k[2]) << 8) | k[3]);
    ASSERT_TRUE(g_config.Load());
    EXPECT_EQ(g_config.keyId(), KeyIdOf(g_vaultKey));

    CVaultConfig missing;
    // The key is built for a folder that does not exist, so Load finds no file there.
    missing.BuildConfigKey(drive / u"nowhere" + platform::kPathSeparator);
    missing.setKeyId(5);
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.keyId(), 0u) << "a missing file resets keyId";
}

TEST_F(VaultConfigTest, AnotherDrivesFileMidSessionDoesNotReachTheNextSave) {
    SetUpVault(u"password", u"answer");
    ASSERT_TRUE(LoginCheck(u"password"));
    OpenSession(g_vaultKey);
    // Another stick's configuration copied over this one while the program runs.
    std::string foreign(kConfigRecordBytes + 2048, '\0');
    // The file is filled with (i*131 + 7) mod 256 and is longer than one record, but this drive's
    // key does not open it.
    for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
    WriteAll(g_config.FilePath(), foreign);
    EXPECT_FALSE(g_config.Load());

    // Because the refused Load left the record in memory intact, this save writes the vault's own
    // key block back.
    g_config.setIdleCloseMinutes(5);
    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    Restart();
    ASSERT_TRUE(LoginCheck(u"password")) << "the options saved after the refused reload must not lose the vault";
    EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey));
    EXPECT_EQ(g_config.idleCloseMinutes(), 5);
}

#ifndef _WIN32
TEST_F(VaultConfigTest, ALinkPlantedAtTheNewFilesNameIsNotWrittenThrough) {
    SetUpVault(u"password", u"answer");
    TempDir outside;
    const Path victim = outside / u"victim.txt";
    WriteAll(victim, "a file outside the drive");
    // A symbolic link sits at the temporary file's name. Save must replace the link rather than
    // write through it, so the outside file keeps its text and the vault still opens.
    ASSERT_EQ(symlink(platform::ToUtf8(victim).c_str(), platform::ToUtf8(drive / u"Vaultkeep.new").c_str()), 0);

    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    EXPECT_EQ(ReadAll(victim), "a file outside the drive");
    Restart();
    EXPECT_TRUE(LoginCheck(u"password"));
}
#endif

TEST_F(VaultConfigTest, QuestionKeepsAtMost127Characters) {
    // 127 UTF-16 units fill 254 bytes of the question field. Longer input is cut to 127 units, and
    // bytes 254 and 255 stay zero.
    const std::u16string exact(127, u'q');
    g_config.setQuestion(exact);
    EXPECT_EQ(g_config.question(), exact);
    g_config.setQuestion(exact + u"xyz");
    EXPECT_EQ(g_config.question(), exact);
    EXPECT_EQ(g_config.record[CVaultConfig::kQuestion + 254], 0);
    EXPECT_EQ(g_config.record[CVaultConfig::kQuestion + 255], 0);
}

TEST_F(VaultConfigTest, FreeSpaceThreshold) {
    SetUpVault(u"password", u"answer");
    const std::string before = ReadAll(g_config.FilePath());
    const uint32_t attributesBefore = platform::GetAttributes(g_config.FilePath());

    // 63999 free bytes is refused and 64000 is accepted, so the required free space is 64000
    // bytes.
    platform::faults::SetFreeBytes(63999);
    EXPECT_EQ(g_config.Save(nullptr), SaveStatus::kNoSpace);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "There is not enough free disk space on the drive to store required configuration information.  "
              "The application will need to close.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Error");
    EXPECT_EQ(ReadAll(g_config.FilePath()), before) << "the file must be left untouched";
    EXPECT_EQ(platform::GetAttributes(g_config.FilePath()), attributesBefore);
    // Running out of space shows the message, then leads to a normal quit with exit code 0.
    const CredentialOutcome outcome = OutcomeOfSave(SaveStatus::kNoSpace);
    EXPECT_EQ(outcome.ending, CredentialOutcome::kPostQuit);
    EXPECT_EQ(outcome.exitCode, 0);

    prompt.Clear();
    platform::faults::SetFreeBytes(64000);
    EXPECT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_NE(ReadAll(g_config.FilePath()), before);
}

// Every write operation of a save fails in turn; each time the old file must
// still open with the old password and the user must be told.
TEST_F(VaultConfigTest, FailedWriteKeepsTheOldFile) {
    SetUpVault(u"old password", u"answer");
    const std::string before = ReadAll(g_config.FilePath());

    int failuresSeen = 0;
    // k picks which write fails. Each round rewraps the key with the new password, so the loop
    // ends at the first k past the save's last write, the first time Save succeeds. Every write in
    // the save therefore gets a turn to fail.
    for (long k = 1;; ++k) {
        prompt.Clear();
        LoginCheck(u"old password");
        WrapWithPassword(u"new password", g_vaultKey);
        platform::faults::FailWritesFrom(k);
        const SaveStatus status = g_config.Save(nullptr);
        platform::faults::Reset();
        if (status == SaveStatus::kSaved) break;
        ++failuresSeen;
        ASSERT_EQ(status, SaveStatus::kWriteFailed) << "write " << k;
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(Printable(prompt.shown()[0].text), "Internal Error:  Unable to create the configuration file.");
        EXPECT_EQ(Printable(prompt.shown()[0].caption), "Error");
        EXPECT_EQ(ReadAll(g_config.FilePath()), before) << "write " << k;
        EXPECT_FALSE(platform::FileExists(drive / kConfigTempFileName)) << "write " << k;
        EXPECT_TRUE(platform::GetAttributes(g_config.FilePath()) & platform::kAttrReadOnly);
        Restart();
        EXPECT_TRUE(LoginCheck(u"old password")) << "write " << k;
        EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey));
    }
    EXPECT_GE(failuresSeen, 4) << "record, trailer, flush and replace must each be able to fail";
    // A failed write leads to an immediate exit with code 1.
    const CredentialOutcome outcome = OutcomeOfSave(SaveStatus::kWriteFailed);
    EXPECT_EQ(outcome.ending, CredentialOutcome::kExitNow);
    EXPECT_EQ(outcome.exitCode, 1);

    // The save that finally succeeded stored the key wrapped with the new password, so only the
    // new password opens the vault.
    Restart();
    EXPECT_TRUE(LoginCheck(u"new password"));
    EXPECT_FALSE(LoginCheck(u"old password"));
}

#ifdef _WIN32
// test.sh links the small drive as drive S:, so that it has a root of its own.
Path FullDriveRoot(const char*) { return u"S:\\"; }
#else
// The trailing slash lets root + name form a path inside the mounted drive.
Path FullDriveRoot(const char* unixPath) { return platform::FromUtf8(unixPath) + u"/"; }
#endif

// A real small drive (test.sh mounts a tmpfs and names it in
// VAULTKEEP_SMALL_DRIVE) filled to the last byte.
TEST_F(VaultConfigTest, RealFullDrive) {
    const char* mount = std::getenv("VAULTKEEP_SMALL_DRIVE");
    if (!mount || !*mount) GTEST_SKIP() << "no small drive mounted";
    const Path root = FullDriveRoot(mount);
    ResetProcessState(root);
    // Any configuration left from an earlier run is cleared and removed, so SetUpVault creates a
    // new one on this drive.
    platform::SetAttributes(root + kConfigFileName, platform::kAttrNormal);
    platform::RemoveFile(root + kConfigFileName);
    SetUpVault(u"old password", u"answer");
    const std::string before = ReadAll(g_config.FilePath());

    const Path filler = root + u"filler.bin";
    {
        platform::File file;
        ASSERT_TRUE(file.Create(filler, 0));
        const std::string block(4096, 'x');
        // Writes 4096-byte blocks until one fails, then single bytes until one fails, so less than
        // one block is left free.
        while (file.Write(block.data(), block.size())) {
        }
        const std::string byte(1, 'x');
        while (file.Write(byte.data(), 1)) {
        }
    }
    uint64_t available = 1;
    ASSERT_TRUE(platform::FreeBytesFor(root, &available));
    EXPECT_LT(available, 4096u);

    WrapWithPassword(u"new password", g_vaultKey);
    EXPECT_EQ(g_config.Save(nullptr), SaveStatus::kNoSpace) << "the real free-space check must refuse";

    // Free space that vanishes between the check and the writes.
    prompt.Clear();
    // The faked free-space figure passes the check while the drive is really full, so the writes
    // themselves fail and the old file must survive.
    platform::faults::SetFreeBytes(1 << 20);
    EXPECT_EQ(g_config.Save(nullptr), SaveStatus::kWriteFailed);
    platform::faults::Reset();
    EXPECT_EQ(ReadAll(g_config.FilePath()), before);
    EXPECT_FALSE(platform::FileExists(root + kConfigTempFileName));
    Restart();
    EXPECT_TRUE(LoginCheck(u"old password"));

    // Removes the filler and the read-only configuration so the small drive is empty for its next
    // use.
    platform::RemoveFile(filler);
    platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
    platform::RemoveFile(g_config.FilePath());
}

// 2026-12-13 07:42:05 UTC in 100-nanosecond units since 1601.
constexpr uint64_t kKeepMoment = 13441621325ull * 10000000ull;

// The name is the file name plus ".kept-", then the UTC date and time taken from 100-nanosecond
// units since 1601. The fraction of a second is dropped, as the case ending in 9999999 shows.
TEST(KeptConfigNameTest, CarriesTheUtcMomentAndStaysOffTheFileList) {
    struct Case {
        uint64_t fileTime;
        const char16_t* name;
    };
    const Case cases[] = {
        {kKeepMoment, u"Vaultkeep.dat.kept-20261213-074205"},
        {11644473600ull * 10000000ull, u"Vaultkeep.dat.kept-19700101-000000"},
        // A leap day and the last second of a year.
        {13380163199ull * 10000000ull + 9999999ull, u"Vaultkeep.dat.kept-20241231-235959"},
        {13353638400ull * 10000000ull, u"Vaultkeep.dat.kept-20240229-000000"},
    };
    for (const Case& c : cases) {
        const std::u16string name = KeptConfigName(kConfigFileName, c.fileTime);
        EXPECT_EQ(Printable(name), Printable(c.name));
        EXPECT_TRUE(IsHiddenListName(name)) << Printable(name) << " would be listed and walked as a user's file";
    }
}

TEST_F(VaultConfigTest, AFileThatDoesNotOpenIsKeptWholeBesideItNeverOverEarlierOnes) {
    SetUpVault(u"password", u"answer");
    const Path file = g_config.FilePath();
    const std::string original = ReadAll(file);

    // created reports that a new copy was written. The copy is read-only, and the original is left
    // alone.
    const KeptConfig first = KeepConfigAside(file, kKeepMoment);
    ASSERT_TRUE(first.kept) << Printable(first.error);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(Printable(first.path), Printable(drive / u"Vaultkeep.dat.kept-20261213-074205"));
    EXPECT_EQ(ReadAll(first.path), original);
    EXPECT_EQ(ReadAll(file), original) << "keeping a copy must leave the file itself alone";
    EXPECT_TRUE(platform::GetAttributes(first.path) & platform::kAttrReadOnly);

    // The same bytes met again (setup left, the program started again): no second copy.
    const KeptConfig again = KeepConfigAside(file, kKeepMoment + 10000000ull * 60);
    ASSERT_TRUE(again.kept);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(Printable(again.path), Printable(first.path));

    // Other bytes in the same second: a new name, the earlier copy untouched.
    platform::SetAttributes(file, platform::kAttrNormal);
    WriteAll(file, "a damaged configuration");
    // Different bytes in the same second get the suffix -2 instead of overwriting the first copy.
    const KeptConfig other = KeepConfigAside(file, kKeepMoment);
    ASSERT_TRUE(other.kept);
    EXPECT_TRUE(other.created);
    EXPECT_EQ(Printable(other.path), Printable(drive / u"Vaultkeep.dat.kept-20261213-074205-2"));
    EXPECT_EQ(ReadAll(other.path), "a damaged configuration");
    EXPECT_EQ(ReadAll(first.path), original);

    // Whatever stands at the next name (even an unreadable folder) is passed over, never replaced.
    WriteAll(file, "damaged once more");
    // Numbering passes over any entry already at a candidate name, so a folder at -3 makes the
    // copy go to -4.
    ASSERT_TRUE(platform::CreateFolder(drive / u"Vaultkeep.dat.kept-20261213-074205-3"));
    const KeptConfig third = KeepConfigAside(file, kKeepMoment);
    ASSERT_TRUE(third.kept);
    EXPECT_EQ(Printable(third.path), Printable(drive / u"Vaultkeep.dat.kept-20261213-074205-4"));
    EXPECT_TRUE(platform::IsFolder(drive / u"Vaultkeep.dat.kept-20261213-074205-3"));
}

TEST_F(VaultConfigTest, AFileThatCannotBeReadIsNotReportedKept) {
    // A missing file, or a folder at its name, is not reported kept and yields an error text.
    const KeptConfig missing = KeepConfigAside(drive / kConfigFileName, kKeepMoment);
    EXPECT_FALSE(missing.kept);
    EXPECT_FALSE(missing.error.empty());
    ASSERT_TRUE(platform::CreateFolder(drive / kConfigFileName));
    EXPECT_FALSE(KeepConfigAside(drive / kConfigFileName, kKeepMoment).kept) << "a folder at the name";
    // Only the folder made above may remain, so no partial copy is left beside it.
    EXPECT_EQ(ListNames(drive.path()).size(), 1u) << "nothing may be left beside it";
}

TEST_F(VaultConfigTest, AKeptFileOpensAndSavesInPlaceWithItsOldVolumesKey) {
    SetUpVault(u"password", u"answer");
    const KeptConfig kept = KeepConfigAside(g_config.FilePath(), kKeepMoment);
    ASSERT_TRUE(kept.kept);
    const std::string keptBytes = ReadAll(kept.path);
    platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
    platform::RemoveFile(g_config.FilePath());

    Restart();
    EXPECT_FALSE(g_config.Load());
    // UseFile points Load and Save at the kept copy, which opens even though the drive's own file
    // is gone.
    g_config.UseFile(kept.path);
    ASSERT_TRUE(g_config.Load());
    ASSERT_TRUE(LoginCheck(u"password"));
    EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey));

    // A password change through it rewrites the kept file, not the drive's.
    WrapWithPassword(u"new password", g_vaultKey);
    // The save rewrites the kept copy in place, and creates neither the drive's configuration nor
    // a temporary file.
    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    EXPECT_NE(ReadAll(kept.path), keptBytes);
    EXPECT_FALSE(platform::FileExists(drive / kConfigFileName));
    EXPECT_FALSE(platform::FileExists(drive / kConfigTempFileName));
    Restart();
    g_config.UseFile(kept.path);
    ASSERT_TRUE(g_config.Load());
    EXPECT_TRUE(LoginCheck(u"new password"));
}

}  // namespace
