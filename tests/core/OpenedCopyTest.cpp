// The pieces of opening a container that need no shell: the checksum that
// tells a changed copy, and the record that finds a copy again after a crash.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "engine/FileChecksum.h"
#include "engine/OpenedCopyRecord.h"
#include "engine/WipeFile.h"
#include "platform/Faults.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace {

// A fixed nine-digit text gives one fixed expected value, while an empty file and a missing file
// both give 0, so the checksum alone cannot tell an empty file from one that could not be read.
TEST(FileChecksum, IsTheZlibCrcOfTheWholeFileAndZeroWhenNothingCanBeRead) {
    TempDir dir;
    WriteAll(dir / u"check", "123456789");
    WriteAll(dir / u"empty", "");
    EXPECT_EQ(FileChecksum(dir / u"check"), 0xCBF43926u);
    EXPECT_EQ(FileChecksum(dir / u"empty"), 0u);
    EXPECT_EQ(FileChecksum(dir / u"missing"), 0u);
    // A file too large to map in a 32-bit process (2 GB and more) is read all the same.
    platform::faults::DenyMappings(true);
    EXPECT_EQ(FileChecksum(dir / u"check"), 0xCBF43926u) << "the checksum still needs a mapping of the whole file";
    // The check above is an EXPECT, not an ASSERT, so a failure still reaches this Reset and later
    // tests run with mappings allowed again.
    platform::faults::Reset();
}

// Only the last-write time is replaced; the other times are read first and written back as they
// were. An ASSERT failure here returns from this helper only, and the calling test goes on.
void SetLastWrite(const platform::Path& path, uint64_t lastWrite) {
    platform::File file;
    ASSERT_TRUE(file.OpenReadWrite(path));
    platform::FileTimes times;
    ASSERT_TRUE(file.GetTimes(&times));
    times.lastWrite = lastWrite;
    ASSERT_TRUE(file.SetTimes(times));
}

// One edit of a file between two fingerprints; `changed` is the expected result of
// FingerprintsDiffer.
struct EditCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* after;   // nullptr: the file is removed; "" with touch only: the time alone moves
    bool touched;        // the last-write time moves
    bool changed;
};

// Prints the case's name in gtest's failure messages.
std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }

class FileEdit : public ::testing::TestWithParam<EditCase> {};

// Whether an opened copy is enciphered back hangs on this. Mappings are
// denied throughout, as they are for a file of a few gigabytes in the
// 32-bit program.
TEST_P(FileEdit, IsSeenByTheFingerprint) {
    const EditCase& c = GetParam();
    TempDir dir;
    const platform::Path path = dir / u"copy.txt";
    constexpr uint64_t kYearAgo = 133500000000000000ull;
    constexpr uint64_t kNow = 133900000000000000ull;
    if (c.before) {
        WriteAll(path, c.before);
        SetLastWrite(path, kYearAgo);
    }
    // Denied only after the setup writes, so that both fingerprints are taken with the read that
    // does without a mapping.
    platform::faults::DenyMappings(true);
    const FileFingerprint before = TakeFingerprint(path);
    if (c.after) {
        // Equal bytes are not rewritten, so in "untouched" and "saved again unchanged" only the
        // time can differ.
        if (std::string(c.after) != c.before) WriteAll(path, c.after);
        // The time is set after the write, which would otherwise leave it at the present; putting
        // kYearAgo back makes "same size, other bytes" differ in its bytes alone.
        SetLastWrite(path, c.touched ? kNow : kYearAgo);
    } else if (c.before) {
        platform::RemoveFile(path);
    }
    const FileFingerprint after = TakeFingerprint(path);
    platform::faults::Reset();
    // "Unreadable before and after" expects a difference: two fingerprints of a missing file are
    // counted as differing.
    EXPECT_EQ(FingerprintsDiffer(before, after), c.changed);
}

// The generator turns each name into a test name gtest accepts, e.g. "same size, other bytes"
// becomes "same_size__other_bytes".
INSTANTIATE_TEST_SUITE_P(Edits, FileEdit,
                         ::testing::Values(EditCase{"untouched", "draft", "draft", false, false},
                                           EditCase{"same size, other bytes", "draft", "graft", false, true},
                                           EditCase{"emptied", "draft", "", true, true},
                                           EditCase{"saved again unchanged", "draft", "draft", true, true},
                                           // A checksum over nothing would have called these unchanged.
                                           EditCase{"empty file filled", "", "draft", true, true},
                                           EditCase{"unreadable before and after", nullptr, nullptr, false, true}),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(WipeFile, LeavesNothingAndCountsAMissingFileAsRemoved) {
    TempDir dir;
    WriteAll(dir / u"copy", std::string(200000, 'x'));
    EXPECT_TRUE(WipeFile(dir / u"copy"));
    EXPECT_FALSE(platform::FileExists(dir / u"copy"));
    // Wiping a file that is already gone still reports success.
    EXPECT_TRUE(WipeFile(dir / u"copy"));
}

TEST(WipeFile, AFailedOverwriteKeepsTheFile) {
    TempDir dir;
    WriteAll(dir / u"copy", "plain");
    // With writes failing, the wipe must report false and leave the file in place instead of
    // deleting it.
    platform::faults::FailWritesFrom(1);
    EXPECT_FALSE(WipeFile(dir / u"copy"));
    platform::faults::Reset();
    // Checked after Reset, so FileExists runs with faults off.
    EXPECT_TRUE(platform::FileExists(dir / u"copy"));
}

// The copy name holds non-ASCII units to test the round trip of UTF-16 text, and the container
// lies under vaultRoot so that ContainerUnderRoot can move it to another root.
OpenedCopyRecord SampleRecord() {
    OpenedCopyRecord record;
    record.keyId = 0x89ABCDEFu;
    record.vaultRoot = u"E:\\";
    record.container = u"E:\\Docs\\0a1B2c3D4e5F6a7B8c9D0e1F.vxx";
    record.copyName = u"Report \u00e9t\u00e9.doc";
    return record;
}

TEST(OpenedCopyRecord, ReadsBackWhatWasWritten) {
    OpenedCopyRecord back;
    // ASSERT stops the test here, so no field is checked from a record that failed to decode.
    ASSERT_TRUE(DecodeOpenedCopyRecord(EncodeOpenedCopyRecord(SampleRecord()), &back));
    EXPECT_EQ(back.keyId, 0x89ABCDEFu);
    EXPECT_EQ(Printable(back.vaultRoot), "E:\\");
    EXPECT_EQ(Printable(back.container), Printable(SampleRecord().container));
    EXPECT_EQ(Printable(back.copyName), Printable(SampleRecord().copyName));
}

struct BrokenRecordCase {
    const char* name;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const BrokenRecordCase& c) { return out << c.name; }

// Encodes the sample after an optional change, drops `cut` bytes from the end and appends `tail`;
// e.g. "trailing bytes" is the whole encoding plus "xx".
BrokenRecordCase Broken(const char* name, void (*change)(OpenedCopyRecord*), size_t cut = 0, const char* tail = "") {
    OpenedCopyRecord record = SampleRecord();
    if (change) change(&record);
    std::string bytes = EncodeOpenedCopyRecord(record);
    bytes.resize(bytes.size() - cut);
    return {name, bytes + tail};
}

class BrokenRecord : public ::testing::TestWithParam<BrokenRecordCase> {};

// A record that would send the clean-up or the encryption to the wrong place
// is not a record at all.
TEST_P(BrokenRecord, IsRefused) {
    OpenedCopyRecord out;
    // A known value in the output shows whether a refused decode wrote into it anyway.
    out.keyId = 7;
    EXPECT_FALSE(DecodeOpenedCopyRecord(GetParam().bytes, &out));
    EXPECT_EQ(out.keyId, 7u) << "a refused record changed the output";
}

// No name generator is given, so gtest numbers these cases, and operator<< supplies the names in
// messages.
INSTANTIATE_TEST_SUITE_P(Records, BrokenRecord,
                         ::testing::Values(Broken("cut short", nullptr, 3), Broken("trailing bytes", nullptr, 0, "xx"),
                                           Broken("odd length", nullptr, 1),
                                           BrokenRecordCase{"wrong magic",
                                                            "XKOC" + EncodeOpenedCopyRecord(SampleRecord()).substr(4)},
                                           BrokenRecordCase{"empty", ""},
                                           Broken("copy name with a separator",
                                                  [](OpenedCopyRecord* r) { r->copyName = u"..\\Windows\\x.dll"; }),
                                           Broken("copy name '..'", [](OpenedCopyRecord* r) { r->copyName = u".."; }),
                                           Broken("empty container", [](OpenedCopyRecord* r) { r->container.clear(); }),
                                           Broken("path over 279 units", [](OpenedCopyRecord* r) {
                                               // Three units of root plus 277 make 280 units, one
                                               // past the 279 allowed.
                                               r->container = u"E:\\" + std::u16string(277, u'a');
                                           })));

TEST(OpenedCopyRecord, FollowsTheDriveToItsNewLetter) {
    EXPECT_EQ(Printable(ContainerUnderRoot(SampleRecord(), u"G:\\")), "G:\\Docs\\0a1B2c3D4e5F6a7B8c9D0e1F.vxx");
    EXPECT_EQ(Printable(ContainerUnderRoot(SampleRecord(), u"E:\\")), Printable(SampleRecord().container));
    OpenedCopyRecord elsewhere = SampleRecord();
    elsewhere.container = u"F:\\Docs\\x.vxx";
    // A container that does not lie under the recorded root gives an empty path.
    EXPECT_TRUE(ContainerUnderRoot(elsewhere, u"G:\\").empty());
}

}  // namespace
