/*
 * Offers each decrypted copy that the logged-in vault left in the temporary folder. A record whose
 * copy file is gone is dropped; otherwise the user chooses between encrypting the copy back and
 * removing it.
 */
#include "app/LeftCopies.h"

#include "commands/OpenWatchers.h"
#include "commands/TempCopies.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

bool AskEncryptBack(const TempCopy& copy) {
    const std::u16string text = platform::FormatText(
        u"A decrypted copy of %s was left in the temporary folder when Vaultkeep last ended:\n\n%s\n\nIt may hold "
        u"changes that are not in the encrypted file.  Do you want to encrypt the copy back into %s?  Choose No to "
        u"remove the copy.",
        {copy.container, copy.copy, copy.container});
    // Capped at 1024 characters by Truncated, since the text holds the container path twice and
    // the copy path once.
    return platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, 1024), u"Vaultkeep",
                                 platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

}  // namespace

void OfferLeftCopies() {
    for (const TempCopy& copy : FindLeftTempCopies(KeyIdOf(g_vaultKey), g_config.root())) {
        // Only a decryption that never finished: what is left is the container's own content.
        if (!platform::FileExists(copy.copy)) {
            RemoveTempCopy(copy);
            continue;
        }
        // Yes with a failed encryption skips the removal, so the copy is offered again. No, or a
        // finished encryption, removes the copy.
        if (AskEncryptBack(copy) && !EncryptCopyBack(copy)) continue;
        RemoveTempCopy(copy);
    }
}
