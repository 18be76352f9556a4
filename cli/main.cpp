// vaultkeep: the drive's encrypted files from a terminal or a script, on the
// same core as the window and writing exactly what it writes.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

#include "cli/Arguments.h"
#include "cli/CliPrompt.h"
#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
#include "engine/JobView.h"
#include "platform/Prompt.h"
#include "platform/Text.h"

namespace {

// Word 0, the program name, is skipped; on POSIX the bytes of argv are passed on as they are.
std::vector<std::string> CommandLineWords(int argc, char** argv) {
    std::vector<std::string> words;
#ifdef _WIN32
    // The ANSI argv loses every character outside the code page.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // A failed CommandLineToArgvW returns null, which leaves the list empty; the array it returns
    // is freed with LocalFree.
    for (int i = 1; wide && i < count; ++i)
        words.push_back(platform::ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
    if (wide) LocalFree(wide);
#else
    for (int i = 1; i < argc; ++i) words.push_back(argv[i]);
#endif
    return words;
}

}  // namespace

// Help and version are answered before interrupts, the prompt or the job view are set up, so they
// need no drive.
int main(int argc, char** argv) {
    PrepareConsoleOutput();
    Arguments args;
    std::string error;
    if (!ParseArguments(CommandLineWords(argc, argv), &args, &error)) {
        ReportError(error);
        std::fprintf(stderr, "Try 'vaultkeep help'.\n");
        return kExitUsage;
    }
    if (args.command == Command::kHelp) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitOk;
    }
    if (args.command == Command::kVersion) {
        std::printf("vaultkeep %s, the command line of Vaultkeep (Personal Edition) v1.5m\n", VAULTKEEP_VERSION);
        return kExitOk;
    }

    // The prompt and the job view are process-wide hooks pointing at locals of main; both are
    // reset before main returns and the locals go.
    WatchInterrupts();
    CliPrompt prompt(args.yes);
    platform::SetPrompt(&prompt);
    // The bar draws on standard error, so progress depends on that stream alone, not on standard
    // output.
    const bool showProgress = StderrIsTerminal();
    ConsoleJobView view(showProgress);
    SetJobView(&view);
    SecretSource secrets(args.passwordStdin);
    CommandContext context{args, secrets, prompt, showProgress};

    // kExitUsage stays for kNone, which the switch passes over.
    int code = kExitUsage;
    switch (args.command) {
    case Command::kStatus: code = RunStatus(context); break;
    case Command::kList: code = RunList(context); break;
    case Command::kEncrypt: code = RunEncrypt(context); break;
    case Command::kDecrypt: code = RunDecrypt(context); break;
    case Command::kPasswd: code = RunPasswd(context); break;
    case Command::kVerify: code = RunVerify(context); break;
    case Command::kInit: code = RunInit(context); break;
    case Command::kMount: code = RunMount(context); break;
    case Command::kHelp:
    case Command::kVersion:
    case Command::kNone: break;
    }
    std::fflush(stdout);
    SetJobView(nullptr);
    platform::SetPrompt(nullptr);
    return code;
}
