// The drive's key block against its configuration: the wraps the
// configuration keeps of it, and the session a logged-in key opens.
#pragma once
#include <string>

#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

// Wraps the process-wide block under the recovery answer into `answerWrap`.
void WrapWithAnswer(const std::u16string& answer);
// Wraps `block` under the password into `passwordWrap`.
void WrapWithPassword(const std::u16string& password, CVaultKey& block);
// On success the name cipher is keyed with the block's file key. The output
// block is overwritten either way.
bool UnwrapWithPassword(const std::u16string& password, CVaultKey& out);
bool UnwrapWithAnswer(const std::u16string& answer, CVaultKey& out);

// Makes `block` the key of this run: the process-wide block holds it, the
// name cipher is keyed with it and the configuration carries its key id, also
// across reloads. Every login goes through here: the program's, the command
// line's, and those of tests, benches and fuzzers.
void OpenSession(const CVaultKey& block);
