/*
 * Encrypts files in place on the temporary drive and decrypts them back, comparing bytes,
 * container sizes, stored names, times and attributes. The route a job takes is forced from
 * outside: refused mappings and a zero in-memory bound make it stream, and one failed write sends
 * it through the work folder. Status callbacks report which route was taken, and faults and the
 * bound are reset after each encryption so decryption runs normally. A second suite starts two
 * encryption jobs on separate threads and checks that only one is processing at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/ContainerIo.h"
#include "platform/Clock.h"
#include "tests/core/JobFixture.h"

namespace {

class JobRoundTripTest : public JobFixture {};

// The three routes a job can take, chosen in the tests by fault injection rather than by any job
// setting.
enum class Route { kInMemory, kStreaming, kWorkFile };

// Used only for trace messages; the final return covers values outside the enum.
const char* RouteName(Route route) {
    switch (route) {
    case Route::kInMemory: return "in memory";
    case Route::kStreaming: return "streaming";
    case Route::kWorkFile: return "through the work file";
    }
    return "";
}

TEST_F(JobRoundTripTest, EverySizeOnEveryRoute) {
    // Sizes on both sides of 16 and 32, a few mid-sized files and one just over a mebibyte, run on
    // every route.
    const size_t sizes[] = {0, 1, 15, 16, 31, 32, 33, 3199, 64000, 64032, (1 << 20) + 7};
    for (Route route : {Route::kInMemory, Route::kStreaming, Route::kWorkFile}) {
        for (size_t size : sizes) {
            SCOPED_TRACE(::testing::Message() << RouteName(route) << ", " << size << " bytes");
            const platform::Path plain = drive / u"data.bin";
            // Seeding with the size gives each size its own bytes, the same on every run.
            const std::string original = RandomBytes(size, static_cast<unsigned>(size));
            WriteAll(plain, original);
            // A refused mapping streams a large file; a small one is read whole
            // without a mapping, so only a zero bound streams it.
            platform::faults::DenyMappings(route == Route::kStreaming);
            // The bound is put back to kMaxInMemoryBytes once the encrypt job returns, so later
            // items and the decryption are unaffected.
            if (route == Route::kStreaming && size <= kIoChunk) SetInMemoryLimit(0);
            // A drive found full at the first write sends the job through the temporary folder.
            if (route == Route::kWorkFile) platform::faults::FailOnlyWrite(1);

            CEncryptJob encrypt;
            std::u16string ram;
            bool throughWorkFile = false;
            // The work-file status proves the work-folder route was taken, and the RAM indicator
            // is read at the moment encryption starts.
            encrypt.onStatus = [&](const std::u16string& status) {
                if (status == u"Copying work file to destination - Can't abort") throughWorkFile = true;
                if (status == u"Encrypting") ram = encrypt.progress().Snapshot().ramIndicator;
            };
            EXPECT_EQ(EncryptInPlace(plain, &encrypt), 0);
            platform::faults::Reset();
            SetInMemoryLimit(kMaxInMemoryBytes);
            EXPECT_EQ(throughWorkFile, route == Route::kWorkFile);
            // An empty file is left out of the RAM indicator checks.
            if (route == Route::kInMemory && size > 0) {
                EXPECT_EQ(Printable(ram), "Yes");
            }
            if (route == Route::kStreaming && size > 0) {
                EXPECT_EQ(Printable(ram), "No");
            }
            ASSERT_TRUE(platform::FileExists(plain));
            const std::string container = ReadAll(plain);
            // For example, 0 plain bytes give a 561-byte container, which is 33 × 17.
            EXPECT_EQ(container.size(), ContainerSize(static_cast<uint32_t>(size)));
            EXPECT_EQ(container.size() % 17, 0u);
            std::u16string name;
            EXPECT_TRUE(ProbeContainer(plain, &name, 260));
            EXPECT_EQ(Printable(name), "data.bin");

            CDecryptJob job;
            const platform::Path back = drive / u"back.bin";
            job.AddWorkItem(MakeDecryptWorkItem(true, plain, back));
            // A decrypt job that succeeds is expected to return 1, while an encrypt job returns 0.
            EXPECT_EQ(job.Run(), 1);
            EXPECT_TRUE(ReadAll(back) == original);
            EXPECT_FALSE(platform::FileExists(plain)) << "decrypting in place removes the container";
            EXPECT_TRUE(NoStrays(drive.path()));
            // Prints the first prompt's text when one was shown, so a failure shows what was
            // asked.
            EXPECT_TRUE(prompt.shown().empty()) << Printable(prompt.shown().empty() ? u"" : prompt.shown()[0].text);
            platform::RemoveFile(back);
            prompt.Clear();
        }
    }
}

TEST_F(JobRoundTripTest, AFileAboveTheMemoryBoundIsEncipheredAChunkAtATime) {
    // A whole-file buffer grew with the file: a gigabyte took two of memory.
    const platform::Path plain = drive / u"large.bin";
    // One byte over the in-memory bound, so the job must take its chunked path.
    std::string original(static_cast<size_t>(kMaxInMemoryBytes) + 1, 'v');
    // Every 4093rd byte is given a changing value, so a chunk written out of order or repeated
    // would not decipher to the original.
    for (size_t i = 0; i < original.size(); i += 4093) original[i] = static_cast<char>(i / 4093);
    WriteAll(plain, original);
    CEncryptJob encrypt;
    std::u16string ram;
    encrypt.onStatus = [&](const std::u16string& status) {
        if (status == u"Encrypting") ram = encrypt.progress().Snapshot().ramIndicator;
    };
    EXPECT_EQ(EncryptInPlace(plain, &encrypt), 0);
    EXPECT_EQ(Printable(ram), "No");
    EXPECT_TRUE(Decipher(plain) == original);
}

TEST_F(JobRoundTripTest, ContainerSizesForSmallFiles) {
    const struct {
        uint32_t plain;
        uint64_t container;
    } cases[] = {{0, 561}, {32, 595}, {33, 629}, {3199, 3757}};
    for (const auto& c : cases) EXPECT_EQ(ContainerSize(c.plain), c.container) << c.plain;
}

TEST_F(JobRoundTripTest, TimesAndAttributesTravelWithTheFile) {
    const platform::Path plain = drive / u"dated.txt";
    WriteAll(plain, "some text");
    platform::FileTimes times;
    // Three distinct times; only the last-write time is checked after the round trip.
    times.creation = 130000000000000000ull;
    times.lastAccess = 130000000010000000ull;
    times.lastWrite = 130000000020000000ull;
    {
        // Scoped so the handle is closed before the job opens the file.
        platform::File file;
        ASSERT_TRUE(file.OpenReadWrite(plain));
        ASSERT_TRUE(file.SetTimes(times));
    }
    platform::SetAttributes(plain, platform::kAttrReadOnly);
    ASSERT_EQ(EncryptInPlace(plain), 0);
    EXPECT_TRUE(platform::GetAttributes(plain) & platform::kAttrReadOnly);

    const platform::Path back = drive / u"dated copy.txt";
    CDecryptJob job;
    // False leaves the container in place, which the last check relies on.
    job.AddWorkItem(MakeDecryptWorkItem(false, plain, back));
    ASSERT_EQ(job.Run(), 1);
    platform::File file;
    ASSERT_TRUE(file.OpenRead(back));
    platform::FileTimes got;
    ASSERT_TRUE(file.GetTimes(&got));
    EXPECT_EQ(got.lastWrite, times.lastWrite);
    EXPECT_TRUE(platform::GetAttributes(back) & platform::kAttrReadOnly);
    EXPECT_TRUE(platform::FileExists(plain)) << "without remove-source the container stays";
}

TEST_F(JobRoundTripTest, ScrambledNameBesideThePlainFile) {
    g_config.setScrambleNames(1);
    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    const platform::Path plain = drive / u"a.txt";
    WriteAll(plain, "hello");
    EncryptWorkItem item = MakeEncryptWorkItem(true, plain, plain, u"a.txt");
    ScrambleDestination(item, g_config.scrambleNames() == 1);
    // The scrambled name is pinned exactly, so any change to how names are scrambled fails here.
    EXPECT_EQ(Printable(FileNameOf(item.destination)), "e1F92b95793C3a3A500Ba54E.vxx");
    CEncryptJob job;
    job.AddWorkItem(item);
    ASSERT_EQ(job.Run(), 0);
    std::u16string name;
    ASSERT_TRUE(ProbeContainer(item.destination, &name, 260));
    EXPECT_EQ(Printable(name), "a.txt");
    EXPECT_EQ(ReadAll(plain), "hello") << "the command's clean-up removes the plain file, not the job";
}

TEST_F(JobRoundTripTest, SeveralItemsAndDisabledOnes) {
    CEncryptJob job;
    std::vector<platform::Path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(drive / (u"f" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".txt"));
        WriteAll(files.back(), RandomBytes(100 + static_cast<size_t>(i)));
        job.AddWorkItem(MakeEncryptWorkItem(true, files.back(), files.back(), FileNameOf(files.back())));
    }
    // items() allows an item to be changed after it was added and before Run.
    job.items()[1].enabled = false;
    ASSERT_EQ(job.Run(), 0);
    std::u16string name;
    EXPECT_TRUE(ProbeContainer(files[0], &name, 260));
    EXPECT_FALSE(ProbeContainer(files[1], &name, 260)) << "a disabled item is skipped";
    EXPECT_TRUE(ProbeContainer(files[2], &name, 260));
}

TEST_F(JobRoundTripTest, OtherKeyIsNoContainer) {
    const platform::Path plain = drive / u"mine.txt";
    WriteAll(plain, "mine");
    ASSERT_EQ(EncryptInPlace(plain), 0);
    // Flipping the low bit of the key id makes this vault's own container unrecognized.
    g_config.setKeyId(g_config.keyId() ^ 1);
    std::u16string name;
    EXPECT_FALSE(ProbeContainer(plain, &name, 260));
}

}  // namespace

namespace {

class JobSerialTest : public JobFixture {};

// A re-encryption started by another thread waits for the running job.
TEST_F(JobSerialTest, EncryptionJobsRunOneAtATime) {
    const platform::Path first = drive / u"first.bin";
    const platform::Path second = drive / u"second.bin";
    WriteAll(first, RandomBytes(1 << 20, 1));
    WriteAll(second, RandomBytes(1 << 20, 2));
    std::atomic<int> active{0};
    std::atomic<int> most{0};
    // active counts jobs between "Processing file" and "Finished", and most keeps its peak. The 50
    // ms sleep widens the window in which a second job running at the same time would raise the
    // peak to 2.
    const auto track = [&](const std::u16string& status) {
        if (status == u"Processing file") {
            most = std::max(most.load(), ++active);
            platform::SleepMs(50);
        }
        if (status == u"Finished") --active;
    };
    CEncryptJob a, b;
    a.onStatus = track;
    b.onStatus = track;
    // The second job starts on another thread while the first runs on this one.
    std::thread other([&] { EncryptInPlace(second, &b); });
    EncryptInPlace(first, &a);
    other.join();
    EXPECT_EQ(most.load(), 1);
    std::u16string name;
    EXPECT_TRUE(ProbeContainer(first, &name, 260));
    EXPECT_TRUE(ProbeContainer(second, &name, 260));
}

}  // namespace
