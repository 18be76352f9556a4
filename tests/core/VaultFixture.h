// A drive vault in a temporary folder, with the process-wide state reset
// around each test and every message captured.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Faults.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "vault/Credentials.h"
#include "vault/CrtRand.h"
#include "vault/VaultConfig.h"
#include "vault/VaultSession.h"

class VaultFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(drive.path()); }
    void TearDown() override { platform::faults::Reset(); }

    static void ResetProcessState(platform::Path root) {
        platform::faults::Reset();
        g_config = CVaultConfig();
        g_config.BuildConfigKey(root);
        g_vaultKey = CVaultKey{};
        g_nameCipher = CRijndael();
        g_crtRand.Seed(1);
    }

    // First-run setup as the setup dialog completes it.
    void SetUpVault(const std::u16string& password, const std::u16string& answer,
                    const std::u16string& question = u"What is the name of your childhood best friend?") {
        ASSERT_TRUE(GenerateFileKey());
        g_config.SetNewVaultDefaults(true);
        g_config.setQuestion(question);
        const CredentialOutcome outcome = FirstRunSetup(password, answer);
        ASSERT_EQ(outcome.ending, CredentialOutcome::kNone);
        std::memcpy(setupFileKey, g_vaultKey.fileKey, sizeof setupFileKey);
    }

    // A new process on the same drive: nothing in memory but the key.
    void Restart() { ResetProcessState(g_config.root()); }

    bool FileKeyIsSetupKey(const CVaultKey& block) const {
        return std::memcmp(block.fileKey, setupFileKey, sizeof setupFileKey) == 0;
    }

    TempDir drive;
    ScriptedPrompt prompt;
    uint8_t setupFileKey[32] = {};
};
