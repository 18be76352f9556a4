// Sets up a vault on a folder, as first-run setup does, so that the command
// line can be timed on it:
//   make_vault FOLDER PASSWORD SCRAMBLE(0|1)
// The volume figures are fixed: give the command line
//   --volume-serial 1234-ABCD --sectors-per-cluster 8 --clusters 424242
#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "vault/Credentials.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_vault FOLDER PASSWORD SCRAMBLE(0|1)\n");
        return 2;
    }
    platform::Path root = platform::FullPath(platform::FromUtf8(argv[1]));
    if (root.back() != platform::kPathSeparator) root += platform::kPathSeparator;
    g_config.BuildConfigKey(root, platform::VolumeFacts{0x1234ABCD, 8, 424242});
    if (!GenerateFileKey()) return 1;
    g_config.SetNewVaultDefaults(std::strcmp(argv[3], "1") == 0);
    g_config.setQuestion(u"Bench?");
    const CredentialOutcome outcome = FirstRunSetup(platform::FromUtf8(argv[2]), u"bench");
    return outcome.ending == CredentialOutcome::kNone ? 0 : 1;
}
