// Carries out how a credential transaction says the program ends.
#pragma once
#include <windows.h>

#include "vault/Credentials.h"

// Tests replace the handler: ending the process would end the test run.
using EndingHandler = void (*)(const CredentialOutcome& outcome);
inline EndingHandler g_endingHandler = nullptr;

inline void ApplyEnding(const CredentialOutcome& outcome) {
    if (outcome.ending == CredentialOutcome::kNone) return;
    if (g_endingHandler) {
        g_endingHandler(outcome);
        return;
    }
    if (outcome.ending == CredentialOutcome::kExitNow) ExitProcess(static_cast<UINT>(outcome.exitCode));
    PostQuitMessage(outcome.exitCode);
}
