/*
 * Tests the encrypted container format and the calls that read and change it. Size helpers are
 * checked against a table. The fixture logs into a vault, then builds containers byte by byte from
 * BuildContainerHeader and a CBC pass over 0xA5-padded plain text. It hands them to
 * ReadContainerHeader, DecipherStoredName, ProbeContainer and RewriteStoredName. Probes must
 * refuse foreign files that open without waiting or prompting, and a rewrite may touch only the
 * name field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/Rijndael.h"
#include "engine/Container.h"
#include "platform/Text.h"
#include "tests/core/VaultFixture.h"
#include "tests/support/CountingClock.h"
#include "vault/VaultSession.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using platform::Path;

// The payload rounds up to 32 bytes, and the header is 552 bytes (561 minus the 9-byte trailer of
// an empty file). The trailer pads header plus payload to a multiple of 17: 552 + 32 = 584, plus
// 11 gives 595 = 17 × 35.
TEST(ContainerLayoutTest, PayloadTrailerAndContainerSizes) {
    const struct {
        uint32_t plain;
        // Padded and container sizes are 64-bit because 0xFFFFFFFF plain bytes round up to 2^32.
        uint64_t padded;
        uint32_t trailer;
        uint64_t container;
    } cases[] = {
        {0, 0, 9, 561},    {1, 32, 11, 595},      {32, 32, 11, 595},
        {33, 64, 13, 629}, {3199, 3200, 5, 3757}, {0xFFFFFFFFu, 0x100000000ull, 8, 0x100000000ull + 552 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(PaddedSize(c.plain), c.padded);
        EXPECT_EQ(TrailerSize(kContainerHeaderBytes + c.padded), c.trailer);
        EXPECT_EQ(ContainerSize(c.plain), c.container);
        EXPECT_EQ(ContainerSize(c.plain) % 17, 0u);
    }
    EXPECT_EQ(TrailerSize(17 * 40), 17u) << "a length already a multiple of 17 still gets a whole trailer";
}

// A logged-in vault, as the file engine always meets it.
class ContainerTest : public VaultFixture {
protected:
    // Each test starts logged in: the vault is created, the state restarted, the password checked
    // and the session opened with g_vaultKey as login left it.
    void SetUp() override {
        VaultFixture::SetUp();
        SetUpVault(u"Secret pw", u"Fido");
        Restart();
        ASSERT_TRUE(LoginCheck(u"Secret pw"));
        OpenSession(g_vaultKey);
    }

    // The bytes an encryption job writes for `plain`.
    static std::string ContainerBytes(const std::string& plain, const std::u16string& name, uint32_t keyId) {
        const uint32_t size = static_cast<uint32_t>(plain.size());
        // Header and payload are laid out first; the trailer is appended after encryption because
        // its length depends on their sum.
        std::vector<uint8_t> bytes(kContainerHeaderBytes + PaddedSize(size));
        BuildContainerHeader(bytes.data(), size, keyId, name);
        // Bytes past the plain text up to the 32-byte boundary hold 0xA5 before enciphering.
        std::vector<uint8_t> padded(PaddedSize(size), 0xA5);
        if (!plain.empty()) std::memcpy(padded.data(), plain.data(), plain.size());
        CRijndael cipher;
        // The file key's bytes go in as both arguments, with a key length of 16.
        cipher.SetKey(g_vaultKey.fileKey, g_vaultKey.fileKey, 16);
        cipher.EncryptBuffer(padded.data(), bytes.data() + kContainerHeaderBytes, padded.size(), CRijndael::CBC);
        bytes.resize(bytes.size() + TrailerSize(bytes.size()), 0);
        return std::string(bytes.begin(), bytes.end());
    }

    Path WriteContainer(const std::u16string& fileName, const std::u16string& storedName,
                        const std::string& plain = "plain text") {
        const Path path = drive / fileName;
        WriteAll(path, ContainerBytes(plain, storedName, g_config.keyId()));
        return path;
    }

    static std::vector<uint8_t> Header(const std::u16string& name) {
        std::vector<uint8_t> header(kContainerHeaderBytes);
        BuildContainerHeader(header.data(), 0, 0, name);
        return header;
    }

    // Reads 16-bit unit `unit` of a name field, low byte first.
    static unsigned UnitAt(const uint8_t* field, size_t unit) { return field[2 * unit] | (field[2 * unit + 1] << 8); }
};

TEST_F(ContainerTest, HeaderFieldsLittleEndianWithKeyIdBytesReversed) {
    const uint8_t* k = g_vaultKey.fileKey;
    std::vector<uint8_t> bytes(kContainerHeaderBytes);
    BuildContainerHeader(bytes.data(), 0x01020304u, g_config.keyId(), u"a.txt");
    // Bytes 0–3 are all 0x10, 4–7 the size low byte first, 8–11 hold 1, 12–15 repeat the size, and
    // 16–19 are the first four file-key bytes reversed.
    const uint8_t expected[20] = {0x10, 0x10, 0x10, 0x10, 4, 3, 2, 1, 1, 0, 0, 0, 4, 3, 2, 1, k[3], k[2], k[1], k[0]};
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof expected));

    ContainerHeader header;
    ASSERT_TRUE(ReadContainerHeader(bytes.data(), bytes.size(), &header));
    EXPECT_EQ(header.magic, kContainerMagic);
    EXPECT_EQ(header.plainSize, 0x01020304u);
    EXPECT_EQ(header.keyId, g_config.keyId());
    EXPECT_EQ(Printable(DecipherStoredName(header)), "a.txt");
    // Any buffer shorter than the whole header is refused.
    EXPECT_FALSE(ReadContainerHeader(bytes.data(), kContainerHeaderBytes - 1, &header));
}

TEST_F(ContainerTest, NameIsEncipheredBlockByBlockUnderTheFileKey) {
    const std::u16string name(127, u'A');
    const std::vector<uint8_t> header = Header(name);
    const uint8_t* field = header.data() + kHeaderNameField;

    uint8_t plainBlock[16];
    for (int i = 0; i < 8; ++i) {
        plainBlock[2 * i] = 'A';
        plainBlock[2 * i + 1] = 0;
    }
    EXPECT_NE(0, std::memcmp(field, plainBlock, 16)) << "the name must not be stored readable";
    // Blocks 0–14 cover units 0–119, all 'A', so they match only if each block is enciphered
    // alone; block 15 also holds the unit after the 127-unit name, so it is left out.
    for (size_t block = 1; block < 15; ++block)
        EXPECT_EQ(0, std::memcmp(field, field + 16 * block, 16)) << "equal blocks, no chaining: block " << block;

    CRijndael fresh;
    fresh.SetKey(g_vaultKey.fileKey, g_vaultKey.fileKey, 16);
    uint8_t deciphered[16];
    // A freshly keyed cipher with no earlier state must decrypt the first block by itself.
    fresh.DecryptBlock(field, deciphered);
    EXPECT_EQ(0, std::memcmp(deciphered, plainBlock, 16));

    ContainerHeader read;
    ASSERT_TRUE(ReadContainerHeader(header.data(), header.size(), &read));
    EXPECT_EQ(DecipherStoredName(read), name);
}

TEST_F(ContainerTest, NameIsStoredReadableWhileTheNameCipherIsNotKeyed) {
    // With the name cipher reset, the field holds the name as UTF-16 low byte first, with a zero
    // unit after it.
    g_nameCipher = CRijndael();
    const std::vector<uint8_t> header = Header(u"ab");
    const uint8_t expected[6] = {'a', 0, 'b', 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(header.data() + kHeaderNameField, expected, sizeof expected));
}

TEST_F(ContainerTest, LongNamesKeepTheirFirst128UnitsAndNothingInTheClear) {
    const struct {
        size_t length;
        size_t stored;
    } cases[] = {{127, 127}, {128, 128}, {300, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> header = Header(std::u16string(c.length, u'Q'));
        const uint8_t* field = header.data() + kHeaderNameField;
        // Units from kStoredNameUnits to the field's end must never show the name, including the
        // 300-unit case whose tail was cut.
        for (size_t unit = kStoredNameUnits; unit < kNameFieldUnits; ++unit)
            ASSERT_NE(UnitAt(field, unit), unsigned{'Q'}) << "unit " << unit << " shows the name readable";

        // Whatever the readable part holds, the reader stops at the enciphered part's end.
        std::memset(header.data() + kHeaderNameField + kStoredNameBytes, 'Z', kNameFieldBytes - kStoredNameBytes);
        ContainerHeader read;
        ASSERT_TRUE(ReadContainerHeader(header.data(), header.size(), &read));
        EXPECT_EQ(DecipherStoredName(read), std::u16string(c.stored, u'Q'));
    }
}

TEST_F(ContainerTest, ProbeAcceptsOwnContainerWithoutChangingIt) {
    const Path path = WriteContainer(u"e1F92b95793C3a3A500Ba54E.vxx", u"Report.doc");
    const std::string before = ReadAll(path);
    std::u16string name;
    EXPECT_TRUE(ProbeContainer(path, &name, 280));
    EXPECT_EQ(Printable(name), "Report.doc");
    EXPECT_EQ(ReadAll(path), before);
    // A null name with capacity 0 still gets an answer, and neither probe shows a prompt.
    EXPECT_TRUE(ProbeContainer(path, nullptr, 0));
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(ContainerTest, ProbeRefusesWhatIsNoContainerOfThisVault) {
    const std::string good = ContainerBytes("abc", u"x.txt", g_config.keyId());
    std::string otherMagic = good;
    // Changing only the last magic byte is enough to be refused.
    otherMagic[3] = 0x11;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another vault's key id", ContainerBytes("abc", u"x.txt", g_config.keyId() ^ 1u)},
        {"another magic", otherMagic},
        {"one byte short of a header", good.substr(0, kContainerHeaderBytes - 1)},
        {"a container cut short", good.substr(0, good.size() - 1)},
        {"a short text", std::string(100, 'x')},
        {"empty", ""},
    };
    CountingClock clock;
    // The counting clock replaces the platform clock so each wait is counted; it is removed at the
    // end so later tests use the real one.
    platform::SetClock(&clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Path path = drive / u"probe.vxx";
        WriteAll(path, c.bytes);
        std::u16string name;
        clock.waited = 0;
        EXPECT_FALSE(ProbeContainer(path, &name, 280));
        EXPECT_EQ(clock.waited, 0u) << "a file that opens is decided without waiting";
    }
    clock.waited = 0;
    // A missing file is tried again after a wait, so the counter rises.
    EXPECT_FALSE(ProbeContainer(drive / u"missing.vxx", nullptr, 0));
    EXPECT_GT(clock.waited, 0u) << "a file that does not open is tried once more";
    platform::SetClock(nullptr);
    EXPECT_TRUE(prompt.shown().empty());
}

#ifndef _WIN32
TEST_F(ContainerTest, AFifoNamedLikeAContainerIsNoContainer) {
    const Path fifo = drive / u"e1F92b95793C3a3A500Ba54E.vxx";
    ASSERT_EQ(mkfifo(platform::ToUtf8(fifo).c_str(), 0600), 0);
    // Opening a FIFO for reading can block until a writer appears; both calls must return false
    // instead.
    EXPECT_FALSE(ProbeContainer(fifo, nullptr, 0)) << "and returns instead of waiting for a writer";
    EXPECT_FALSE(RewriteStoredName(fifo, u"x.txt"));
}
#endif

TEST_F(ContainerTest, ProbeWithScramblingOnLooksOnlyAtPathsWithVxx) {
    const struct {
        uint32_t scramble;
        const char16_t* fileName;
        bool container;
    } cases[] = {
        {1, u"plain.doc", false}, {1, u"plain.VXX", false}, {1, u"plain.vxx.doc", true},
        {0, u"plain.doc", true},  {0, u"plain.VXX", true},
    };
    // With scrambling on, only a path containing lowercase ".vxx" anywhere is probed, so plain.VXX
    // is refused and plain.vxx.doc accepted; with it off, any name is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.fileName));
        const Path path = WriteContainer(c.fileName, u"Report.doc");
        g_config.setScrambleNames(c.scramble);
        EXPECT_EQ(ProbeContainer(path, nullptr, 0), c.container);
    }
}

// Capacity counts a closing zero unit: 5 yields the four units "Repo", 11 holds the ten of
// "Report.doc", and 0 or 1 give an empty name.
TEST_F(ContainerTest, ProbeCutsTheNameToTheCapacity) {
    const Path path = WriteContainer(u"a.vxx", u"Report.doc");
    const struct {
        size_t capacity;
        const char* name;
    } cases[] = {{0, ""}, {1, ""}, {5, "Repo"}, {11, "Report.doc"}, {280, "Report.doc"}};
    for (const auto& c : cases) {
        std::u16string name;
        EXPECT_TRUE(ProbeContainer(path, &name, c.capacity));
        EXPECT_EQ(Printable(name), c.name) << "capacity " << c.capacity;
    }
}

TEST_F(ContainerTest, RewriteChangesOnlyTheNameField) {
    // 3199 bytes pad to 3200, and the varying bytes i × 7 make any shifted or rewritten payload
    // byte show.
    std::string plain(3199, '\0');
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7);
    const Path path = WriteContainer(u"c.vxx", u"Old name.txt", plain);
    const std::string before = ReadAll(path);

    // The 200-unit name checks that a rewrite keeps only the first kStoredNameUnits units.
    for (const std::u16string& newName : {std::u16string(u"New name.txt"), std::u16string(200, u'W')}) {
        ASSERT_TRUE(RewriteStoredName(path, newName));
        const std::string after = ReadAll(path);
        ASSERT_EQ(after.size(), before.size());
        // Only the bytes from kHeaderNameField to the header's end may change.
        EXPECT_EQ(after.substr(0, kHeaderNameField), before.substr(0, kHeaderNameField));
        EXPECT_EQ(after.substr(kContainerHeaderBytes), before.substr(kContainerHeaderBytes));

        const uint8_t* field = reinterpret_cast<const uint8_t*>(after.data()) + kHeaderNameField;
        // Past the unit after the stored name, unit n must hold n + 20 after either rewrite.
        for (size_t unit = kStoredNameUnits + 1; unit < kNameFieldUnits; ++unit)
            ASSERT_EQ(UnitAt(field, unit), unit + 20) << "unit " << unit;

        std::u16string name;
        ASSERT_TRUE(ProbeContainer(path, &name, 280));
        EXPECT_EQ(name, newName.substr(0, kStoredNameUnits));
    }
}

TEST_F(ContainerTest, RewriteRefusesWhatIsNoContainer) {
    // A missing file is refused, and the call does not create it.
    EXPECT_FALSE(RewriteStoredName(drive / u"missing.vxx", u"x"));
    EXPECT_FALSE(platform::FileExists(drive / u"missing.vxx"));

    const Path shortFile = drive / u"short.vxx";
    WriteAll(shortFile, std::string(100, 'x'));
    // A file too short for a header is refused and left as it was.
    EXPECT_FALSE(RewriteStoredName(shortFile, u"x"));
    EXPECT_EQ(ReadAll(shortFile), std::string(100, 'x'));
}

}  // namespace
