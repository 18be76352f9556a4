/*
 * Tests password, recovery-answer and file-key handling on top of VaultFixture through shared
 * globals: g_config, g_vaultKey, g_nameCipher and the recorded prompt. Restart between steps drops
 * what is held in memory, so each later check can rely only on what setup or a change saved. Tests
 * cover the exact-match login, the rules for a new password, the two ways to change it, the
 * failure paths and reset. They also check that the logged-in key is locked in memory and that
 * generated file keys are unique.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "crypto/Tiger.h"
#include "tests/core/VaultFixture.h"

namespace {

class CredentialsTest : public VaultFixture {};

// Two lowercase digits per byte, high nibble first; for example, 0x4A gives "4a".
std::string Hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The key's first 24 bytes are the Tiger digest and the last 8 stay zero.
TEST(HashSecretTest, HashesUtf16UnitsAndPadsWithZeros) {
    const SecretKey key = HashSecret(u"A.TXT");
    EXPECT_EQ(Hex(key.data(), 24), "e1f92b95793c3a3a500ba54e85d3bc95c616fe9c734467a2");
    EXPECT_EQ(Hex(key.data() + 24, 8), "0000000000000000");

    uint8_t digest[24];
    // Each UTF-16 unit is hashed low byte first, so "A" becomes 0x41 then 0x00.
    const uint8_t a[2] = {0x41, 0x00};
    CTiger::Digest(a, 2, digest);
    EXPECT_EQ(Hex(HashSecret(u"A").data(), 24), Hex(digest, 24)) << "one character is two bytes: code, then 00";
}

TEST_F(CredentialsTest, PasswordAndAnswerEachGiveBackTheFileKey) {
    SetUpVault(u"Secret pw", u"Fido");
    EXPECT_FALSE(g_nameCipher.IsKeyed()) << "setup leaves the name cipher to the login";
    // Restart clears the in-memory state, so LoginCheck has to rebuild the file key and key the
    // name cipher from the saved configuration.
    Restart();
    ASSERT_TRUE(LoginCheck(u"Secret pw"));
    EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey));
    EXPECT_TRUE(g_nameCipher.IsKeyed());

    Restart();
    // Without a login, the answer path needs the configuration loaded explicitly before it can
    // unwrap.
    ASSERT_TRUE(g_config.Load());
    CVaultKey block;
    ASSERT_TRUE(UnwrapWithAnswer(u"Fido", block));
    EXPECT_TRUE(FileKeyIsSetupKey(block));
}

TEST_F(CredentialsTest, LoginRefusals) {
    SetUpVault(u"Secret pw", u"Fido");
    const struct {
        const char16_t* entry;
        const char* why;
    } wrong[] = {
        {u"secret pw", "differs only in case"},
        {u"Secret pw ", "a trailing space"},
        {u"Secret p", "a prefix"},
        {u"Fido", "the answer is not the password"},
    };
    // Each wrong entry gets a fresh start, so one refusal cannot affect the next. Matching is
    // exact, so case, a trailing space and a prefix all fail.
    for (const auto& c : wrong) {
        Restart();
        EXPECT_FALSE(LoginCheck(c.entry)) << c.why;
    }
    EXPECT_TRUE(LoginCheck(u"Secret pw")) << "failed attempts leave no trace";

    // An empty entry fails before the file is read: Load would reset keyId.
    platform::SetAttributes(g_config.FilePath(), platform::kAttrNormal);
    // The read-only attribute is cleared first so that the removal is not blocked. With the file
    // gone, any read would show up in keyId.
    platform::RemoveFile(g_config.FilePath());
    // The marker value shows whether LoginCheck touched the configuration.
    g_config.setKeyId(1234);
    EXPECT_FALSE(LoginCheck(u""));
    EXPECT_EQ(g_config.keyId(), 1234u);
    // An empty entry is refused silently, with no message box.
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(CredentialsTest, CheckNewPasswordRules) {
    const struct {
        const char16_t* password;
        const char16_t* confirmation;
        bool ok;
        const char* message;
    } cases[] = {
        {u"1234567", u"7654321", false, "Enter a new password, 8 characters or longer."},
        {u"", u"", false, "Enter a new password, 8 characters or longer."},
        {u"12345678", u"12345679", false, "Password confirmation does not match."},
        {u"Abcdefgh", u"abcdefgh", false, "Password confirmation does not match."},
        {u"12345678", u"12345678", true, "untouched"},
    };
    // The length rule comes before the confirmation check: "1234567" also mismatches but gets the
    // length message. Matching is case-sensitive, and on success the message is left as it was.
    for (const auto& c : cases) {
        std::u16string message = u"untouched";
        EXPECT_EQ(CheckNewPassword(c.password, c.confirmation, &message), c.ok) << Printable(c.password);
        EXPECT_EQ(Printable(message), c.message) << Printable(c.password);
    }
}

TEST_F(CredentialsTest, PasswordChange) {
    SetUpVault(u"first password", u"Fido");
    ASSERT_TRUE(LoginCheck(u"first password"));
    // The handle is never opened; it only shows that the error box is owned by the dialog.
    platform::WindowRef dialog = reinterpret_cast<platform::WindowRef>(0x1234);

    // A wrong current password shows a box and keeps the dialog open.
    CredentialOutcome outcome = ChangePassword(dialog, u"wrong", u"second password", u"second password");
    EXPECT_FALSE(outcome.closeDialog);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "I'm sorry, the password you entered in the first box did not match the password for this drive");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Password Change Error");
    EXPECT_EQ(prompt.shown()[0].owner, dialog);

    prompt.Clear();
    // A rule failure goes to messageLine instead of a box, unlike a wrong current password.
    outcome = ChangePassword(dialog, u"first password", u"short", u"short");
    EXPECT_FALSE(outcome.closeDialog);
    EXPECT_EQ(Printable(outcome.messageLine), "Enter a new password, 8 characters or longer.");
    EXPECT_TRUE(prompt.shown().empty());

    // Success closes the dialog, asks for a quit with exit code 0 and tells the user to restart.
    outcome = ChangePassword(dialog, u"first password", u"second password", u"second password");
    EXPECT_TRUE(outcome.closeDialog);
    EXPECT_EQ(outcome.ending, CredentialOutcome::kPostQuit);
    EXPECT_EQ(outcome.exitCode, 0);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text),
              "Your password has been changed for this drive.\r\n\r\nVaultkeep will now need to be restarted.  "
              "When you click OK the program will exit.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Password Change Complete");

    Restart();
    // Only the password's copy of the file key is rewrapped. The key itself stays the same, and
    // the answer still unwraps it.
    EXPECT_FALSE(LoginCheck(u"first password"));
    ASSERT_TRUE(LoginCheck(u"second password"));
    EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey)) << "the file key must survive a password change";
    CVaultKey block;
    ASSERT_TRUE(UnwrapWithAnswer(u"Fido", block)) << "the recovery answer keeps working";
    EXPECT_TRUE(FileKeyIsSetupKey(block));
}

TEST_F(CredentialsTest, PasswordChangeThroughTheAnswer) {
    SetUpVault(u"forgotten one", u"Fido");
    Restart();
    ASSERT_TRUE(g_config.Load());

    // The new password's rules come before the answer is tried.
    CredentialOutcome outcome = ChangePasswordWithAnswer(u"not Fido", u"seven77", u"seven77");
    EXPECT_EQ(Printable(outcome.messageLine), "Enter a new password, 8 characters or longer.");
    // The wrong answer is reported in the message line, again with no box.
    outcome = ChangePasswordWithAnswer(u"not Fido", u"brand new pw", u"brand new pw");
    EXPECT_FALSE(outcome.closeDialog);
    EXPECT_EQ(Printable(outcome.messageLine), "That is not the current answer.");
    EXPECT_TRUE(prompt.shown().empty());

    outcome = ChangePasswordWithAnswer(u"Fido", u"brand new pw", u"brand new pw");
    EXPECT_TRUE(outcome.closeDialog);
    EXPECT_EQ(outcome.ending, CredentialOutcome::kPostQuit);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), "Your password has been changed.  The application must be restarted.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Password Change");
    // This box has no owner, unlike the one from ChangePassword.
    EXPECT_EQ(prompt.shown()[0].owner, nullptr);

    Restart();
    EXPECT_FALSE(LoginCheck(u"forgotten one"));
    ASSERT_TRUE(LoginCheck(u"brand new pw"));
    EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey));
    CVaultKey block;
    EXPECT_TRUE(UnwrapWithAnswer(u"Fido", block));
}

TEST_F(CredentialsTest, FailedSaveDuringChangeKeepsTheOldPassword) {
    SetUpVault(u"first password", u"Fido");
    ASSERT_TRUE(LoginCheck(u"first password"));
    // The faults are reset right after the change so that the restart and login read normally.
    platform::faults::FailWritesFrom(1);
    const CredentialOutcome outcome =
        ChangePassword(nullptr, u"first password", u"second password", u"second password");
    platform::faults::Reset();
    // A failed save ends the program at once with exit code 1 and an Error box. The login after
    // Restart shows that the saved password was left intact.
    EXPECT_EQ(outcome.ending, CredentialOutcome::kExitNow);
    EXPECT_EQ(outcome.exitCode, 1);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Error");
    Restart();
    EXPECT_TRUE(LoginCheck(u"first password"));
}

TEST_F(CredentialsTest, ResetForgetsTheVault) {
    SetUpVault(u"password", u"answer");
    // A configuration file under the legacy name, with read-only and system attributes, must still
    // be removed by the reset.
    WriteAll(drive / kLegacyConfigFileName, "left by an older version");
    platform::SetAttributes(drive / kLegacyConfigFileName, platform::kAttrReadOnly | platform::kAttrSystem);

    const CredentialOutcome outcome = ResetVault();
    EXPECT_EQ(outcome.ending, CredentialOutcome::kExitNow);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(platform::FileExists(drive / kConfigFileName));
    EXPECT_FALSE(platform::FileExists(drive / kLegacyConfigFileName));
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), "The program needs to be restarted.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep");

    Restart();
    // Once both files are gone, Load fails.
    EXPECT_FALSE(g_config.Load()) << "the next start runs first-run setup";
}

#ifdef __linux__
// This checks that the process holds some locked memory after a login and OpenSession.
TEST_F(CredentialsTest, TheLoggedInKeyIsKeptOutOfTheSwapFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer makes mlock do nothing";
#endif
    SetUpVault(u"password", u"answer");
    ASSERT_TRUE(LoginCheck(u"password"));
    OpenSession(g_vaultKey);
    std::ifstream status("/proc/self/status");
    std::string line;
    long lockedKb = -1;
    while (std::getline(status, line))
        if (line.rfind("VmLck:", 0) == 0) lockedKb = std::stol(line.substr(6));
    EXPECT_GT(lockedKb, 0) << "no page of the process is locked in memory";
}
#endif

// Each of the 3000 vaults reseeds the runtime generator to 1. Requiring both 16-byte halves to be
// unique shows that neither half depends only on that reseeded generator.
TEST_F(CredentialsTest, GeneratedFileKeys) {
    std::set<std::string> guidHalves;
    std::set<std::string> secondHalves;
    for (int vault = 0; vault < 3000; ++vault) {
        // Setup runs before start-up seeds the C runtime's generator: every
        // new vault meets that generator in the same state.
        g_crtRand.Seed(1);
        ASSERT_TRUE(GenerateFileKey());
        // None of bytes 16 to 31 may be 255 in any generated key.
        for (int i = 16; i < 32; ++i) ASSERT_NE(g_vaultKey.fileKey[i], 255) << "vault " << vault << " byte " << i;
        guidHalves.insert(Hex(g_vaultKey.fileKey, 16));
        secondHalves.insert(Hex(g_vaultKey.fileKey + 16, 16));
    }
    EXPECT_EQ(guidHalves.size(), 3000u) << "the GUID half must differ every time";
    EXPECT_EQ(secondHalves.size(), 3000u) << "every new vault must get a second half of its own";
}

}  // namespace
