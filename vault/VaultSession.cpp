/*
 * Links the key block to the configuration record. The wrap functions encipher a block into the
 * record's password or answer field. The unwrap functions decipher one and, when the marker comes
 * out right, key the name cipher with it. OpenSession makes a block the run's key. Only the record
 * in memory changes here; nothing here saves the file.
 */
#include "vault/VaultSession.h"

#include "platform/LockedMemory.h"

namespace {

// Only the first 16 of the 32 file-key bytes reach the cipher, and the same bytes go in as both
// SetKey arguments.
void KeyNameCipher(const CVaultKey& block) { g_nameCipher.SetKey(block.fileKey, block.fileKey, 16); }

}  // namespace

void WrapWithAnswer(const std::u16string& answer) { WrapKeyBlock(answer, g_vaultKey, g_config.answerWrap()); }

void WrapWithPassword(const std::u16string& password, CVaultKey& block) {
    WrapKeyBlock(password, block, g_config.passwordWrap());
}

bool UnwrapWithPassword(const std::u16string& password, CVaultKey& out) {
    if (!UnwrapKeyBlock(password, g_config.passwordWrap(), out)) return false;
    KeyNameCipher(out);
    return true;
}

bool UnwrapWithAnswer(const std::u16string& answer, CVaultKey& out) {
    if (!UnwrapKeyBlock(answer, g_config.answerWrap(), out)) return false;
    KeyNameCipher(out);
    return true;
}

void OpenSession(const CVaultKey& block) {
    // The file key stays in these two for the whole run: never in the swap file.
    platform::KeepInMemory(&g_vaultKey, sizeof g_vaultKey);
    platform::KeepInMemory(&g_nameCipher, sizeof g_nameCipher);
    if (&block != &g_vaultKey) g_vaultKey = block;
    KeyNameCipher(g_vaultKey);
    // This also writes the key id into the record, so a Save after login stores this key's id.
    g_config.setSessionKeyId(KeyIdOf(g_vaultKey));
}
