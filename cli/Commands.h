// One function per command; each returns the process's exit code.
#pragma once
#include "cli/Arguments.h"
#include "cli/CliPrompt.h"
#include "cli/SecretSource.h"

// Passed to each Run function. It holds references, so the arguments, secret source and prompt
// must outlive the call; RunDecrypt reads the prompt's counters afterwards to pick its exit code.
struct CommandContext {
    const Arguments& args;
    SecretSource& secrets;
    CliPrompt& prompt;
    bool showProgress;
};

int RunStatus(CommandContext& context);
int RunList(CommandContext& context);
int RunEncrypt(CommandContext& context);
int RunDecrypt(CommandContext& context);
int RunPasswd(CommandContext& context);
int RunVerify(CommandContext& context);
int RunInit(CommandContext& context);
int RunMount(CommandContext& context);
