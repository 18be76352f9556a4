// Makes the drive a vault as the window's first-run setup does: a new file
// key, the new-vault options, the password and answer wraps, under the same
// entry rules and messages, saved the safe way. A drive that already has a
// configuration is left as it is: its file holds the only wrapped copies of
// the key its containers need. With --install the program goes on the drive
// too, with the autorun file drive initialization writes.
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "platform/Capacities.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "vault/Credentials.h"
#include "vault/CrtRand.h"
#include "vault/PasswordRules.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

// The setup dialog's edits hold 127 characters.
constexpr size_t kEntryUnits = capacity::kEntryUnits;
// Drive initialization's room for the program, in bytes (1.8 MiB).
constexpr uint64_t kInstallRoom = 1887437;
constexpr char kAutorun[] =
    "[autorun]\n"
    "action=Run Vaultkeep (Personal Edition)\n"
    "icon=Vaultkeep.exe\n"
    "open=Vaultkeep.exe\n";

bool ReadEntry(SecretSource& secrets, const char* prompt, SecretText* entry) {
    std::string error;
    if (!secrets.Read(prompt, entry, &error)) {
        ReportError(error);
        return false;
    }
    entry->Truncate(kEntryUnits);
    return true;
}

// Seconds since 1970, as start-up seeds the runtime's generator after setup.
uint32_t CalendarSeconds() {
    constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
    return static_cast<uint32_t>((platform::CurrentClock().NowFileTime() - kUnixEpochAsFileTime) / 10000000ull);
}

int Install(const platform::Path& root, const std::string& program) {
    uint64_t available = 0;
    if (!platform::FreeBytesFor(root, &available)) {
        ReportError("cannot read the free space of " + Shown(root) + "; the program was not copied");
        return kExitFailed;
    }
    if (available < kInstallRoom) {
        ReportError("the drive has too little room for the program (2 MB are needed); it was not copied");
        return kExitFailed;
    }
    const platform::Path source = platform::FullPath(platform::FromUtf8(program));
    if (!platform::CopyWholeFile(source, root + u"Vaultkeep.exe")) {
        ReportError("cannot copy " + Shown(source) +
                    " onto the drive: " + platform::ToUtf8(platform::SystemMessage(platform::LastError())));
        return kExitFailed;
    }
    platform::File autorun;
    if (!autorun.Create(root + u"Autorun.inf", 0) || !autorun.Write(kAutorun, sizeof kAutorun - 1) ||
        !autorun.Close()) {
        ReportError("cannot write Autorun.inf on the drive");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int RunInit(CommandContext& context) {
    DriveFacts drive;
    const int opened = OpenDrive(context.args, &drive);
    if (opened != kExitOk) return opened;
    if (platform::GetAttributes(g_config.FilePath()) != platform::kInvalidAttributes) {
        ReportError(Shown(drive.root) +
                    " is a vault already: its configuration holds the only keys to its encrypted files, and init "
                    "leaves it as it is");
        return kExitFailed;
    }

    SecretSource& secrets = context.secrets;
    // The question is no secret, but it is read the same way.
    SecretText password, confirmation, question, answer;
    if (!ReadEntry(secrets, "Password: ", &password) || !ReadEntry(secrets, "Confirm password: ", &confirmation) ||
        !ReadEntry(secrets, "Recovery question: ", &question) || !ReadEntry(secrets, "Answer: ", &answer))
        return kExitUsage;
    const SetupEntryCheck check = CheckSetupEntries(password.str(), confirmation.str(), question.str(), answer.str());
    if (!check.confirmEnabled) {
        if (!check.matchMessage.empty()) std::fprintf(stderr, "%s\n", platform::ToUtf8(check.matchMessage).c_str());
        if (question.str().size() < kMinRecoveryUnits)
            std::fprintf(stderr, "The recovery question must be 8 characters or longer.\n");
        if (!check.answerMessage.empty())
            std::fprintf(stderr, "Answer: %s\n", platform::ToUtf8(check.answerMessage).c_str());
        return kExitRefused;
    }

    if (!GenerateFileKey()) {
        ReportError("the system gave no random numbers for a new file key");
        return kExitFailed;
    }
    g_config.SetNewVaultDefaults(true);
    g_config.setQuestion(question.str());
    g_crtRand.Seed(CalendarSeconds());
    const CredentialOutcome outcome = FirstRunSetup(password.str(), answer.str());
    if (outcome.ending != CredentialOutcome::kNone) return kExitFailed;
    std::printf("%s is a vault now (%s).\n", Shown(drive.root).c_str(), FiguresText(drive.facts).c_str());
    return context.args.install ? Install(drive.root, *context.args.install) : kExitOk;
}
