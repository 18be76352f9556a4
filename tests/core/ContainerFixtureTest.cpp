// A container written once under a fixed key and committed: every build must
// read it, and must write the same significant bytes for the same input.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/core/JobFixture.h"
#include "vault/VaultSession.h"

namespace {

const char kFixturePlain[] = "Fixture plain text for the container format: seventy-one bytes long.\n";

class ContainerFixtureTest : public JobFixture {
protected:
    void UseFixedKey() {
        for (int i = 0; i < 32; ++i) g_vaultKey.fileKey[i] = static_cast<uint8_t>(i);
        OpenSession(g_vaultKey);
    }

    // The bytes every writer must agree on: header fields, the enciphered
    // name and the payload (not the reserved bytes, padding-free tail or trailer).
    static std::string Significant(const std::string& container) {
        return container.substr(0, 20) + container.substr(32, 256) + container.substr(552, 96);
    }
};

TEST_F(ContainerFixtureTest, CommittedContainerDecryptsAndIsReproduced) {
    UseFixedKey();
    const platform::Path fixture = SourceFile("tests/fixtures/fixed-key.vxx");
    const platform::Path plain = drive / u"fixture.txt";
    WriteAll(plain, kFixturePlain);
    ASSERT_EQ(EncryptInPlace(plain), 0);
    const std::string written = ReadAll(plain);
    // Regenerates the fixture after a deliberate format change.
    if (std::getenv("VAULTKEEP_WRITE_FIXTURE")) {
        WriteAll(fixture, written);
        GTEST_SKIP() << "fixture written";
    }

    const std::string committed = ReadAll(fixture);
    ASSERT_EQ(committed.size(), ContainerSize(sizeof kFixturePlain - 1)) << "fixture missing or damaged";

    const platform::Path copy = drive / u"fixed-key.vxx";
    WriteAll(copy, committed);
    std::u16string name;
    ASSERT_TRUE(ProbeContainer(copy, &name, 260));
    EXPECT_EQ(Printable(name), "fixture.txt");
    EXPECT_EQ(Decipher(copy), kFixturePlain);
    EXPECT_TRUE(Significant(written) == Significant(committed)) << "this build writes other bytes";
}

}  // namespace
