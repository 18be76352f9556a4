/*
 * Takes a command from its arguments to an opened vault and to checked path arguments. OpenDrive
 * fills the shared g_config with the key built from the drive's figures. OpenConfiguration then
 * loads the file g_config names, and LogIn checks the password before opening the session.
 * OpenVault runs these three in that order and stops at the first code other than kExitOk. Each
 * path argument is normalized by its text, kept to the drive, found by stored name when it does
 * not exist, and refused when it lies behind a link.
 */
#include "cli/Session.h"

#include <cstdio>
#include <vector>

#include "cli/ExitCodes.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/JobJournal.h"
#include "engine/WorkItems.h"
#include "platform/Capacities.h"
#include "platform/Text.h"
#include "rules/ListTexts.h"
#include "vault/Credentials.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"
#include "vault/VaultSession.h"

namespace {

// The login dialog reads at most 127 characters.
constexpr size_t kLoginUnits = capacity::kEntryUnits;

bool IsSeparator(char16_t c) { return c == platform::kPathSeparator || c == u'/'; }

// "." and ".." resolved by the text alone, so that a destination that does
// not exist yet can be compared with the drive's folders.
platform::Path LexicallyNormal(const platform::Path& full) {
    size_t start = 0;
    platform::Path head;
#ifdef _WIN32
    const platform::Path root = platform::DriveRootOf(full);
    if (!root.empty()) {
        head = root;
        start = root.size();
    }
#else
    head = u"/";
    start = 1;
#endif
    std::vector<platform::Path> parts;
    platform::Path part;
    // Running one step past the end flushes the last part. '.' and empty parts are dropped, and
    // '..' drops the part before it, or nothing at the top: "/a/./b//../c" keeps a and c, and
    // "/../x" keeps only x.
    for (size_t i = start; i <= full.size(); ++i) {
        if (i == full.size() || IsSeparator(full[i])) {
            if (part == u"..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != u".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += full[i];
        }
    }
    platform::Path out = head;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += platform::kPathSeparator;
        out += parts[i];
    }
    return out;
}

}  // namespace

void ReportError(const std::string& text) { std::fprintf(stderr, "vaultkeep: %s\n", text.c_str()); }

void ReportSummary(const char* verb, int done, int declined, int failed) {
    if (declined == 0 && failed == 0) return;
    std::string line = std::to_string(done) + " " + verb;
    if (declined > 0) line += ", " + std::to_string(declined) + " left unchanged: answered No";
    if (failed > 0) line += ", " + std::to_string(failed) + " failed";
    ReportError(line);
}

int OpenDrive(const Arguments& args, DriveFacts* drive) {
    std::string error;
    if (!LocateDrive(args.drive, drive, &error)) {
        ReportError(error);
        return kExitUsage;
    }
    // ApplyFigureOptions runs first, so whatever it sets in drive->facts is what the key is built
    // from; the --config path is handed to g_config only after the key exists.
    ApplyFigureOptions(args, drive);
    g_config.BuildConfigKey(drive->root, drive->facts);
    if (args.config) g_config.UseFile(ResolvePath(*args.config));
    return kExitOk;
}

int OpenConfiguration(const DriveFacts& drive) {
    // True when g_config reads a file other than the root's default one, as after --config; a
    // missing named file gets its own message.
    const bool named = g_config.FilePath() != drive.root + kConfigFileName;
    if (named && !platform::FileExists(g_config.FilePath())) {
        ReportError("no configuration file " + Shown(g_config.FilePath()));
        return kExitNoVault;
    }
    if (!platform::FileExists(g_config.FilePath())) {
        ReportError(Shown(drive.root) + " is not a Vaultkeep drive: it has no " + platform::ToUtf8(kConfigFileName) +
                    ". Set it up with Vaultkeep.exe or vaultkeep init first, or give its root with --drive.");
        return kExitNoVault;
    }
    // The key comes from the volume figures, so a file that will not load is reported with those
    // figures and where they came from.
    if (!g_config.Load()) {
        ReportError("the configuration " + (named ? Shown(g_config.FilePath()) : "of " + Shown(drive.root)) +
                    " does not open with " + FiguresText(drive.facts) + " (" + drive.origin +
                    "). Either the file was written on another volume, or Windows reports other figures for this "
                    "one: give them with --volume-serial, --sectors-per-cluster and --clusters.");
        return kExitWrongVolume;
    }
    return kExitOk;
}

int LogIn(SecretSource& secrets) {
    SecretText password;
    std::string error;
    if (!secrets.Read("Password: ", &password, &error)) {
        ReportError("cannot read the password: " + error);
        return kExitUsage;
    }
    // Cut to the dialog's length, so a longer password checks as its first 127 characters would in
    // the window.
    password.Truncate(kLoginUnits);
    if (!LoginCheck(password.str())) {
        ReportError("Incorrect Password.");
        return kExitRefused;
    }
    OpenSession(g_vaultKey);
    return kExitOk;
}

int OpenVault(const Arguments& args, SecretSource& secrets, DriveFacts* drive) {
    // Each step runs only after the one before returned kExitOk, so the first failure's code is
    // returned and recovery is skipped.
    int code = OpenDrive(args, drive);
    if (code == kExitOk) code = OpenConfiguration(*drive);
    if (code == kExitOk) code = LogIn(secrets);
    // A job cut short, here or in the window, may have left the only copy of
    // a file of the drive in the work folder: it goes back before any new job.
    if (code == kExitOk)
        for (const std::u16string& text : RecoverInterruptedJobs(drive->root)) ReportError(platform::ToUtf8(text));
    return code;
}

platform::Path ResolvePath(const std::string& argument) {
    return LexicallyNormal(platform::FullPath(platform::FromUtf8(argument)));
}

// The root ends with a separator, so the prefix test never takes "/mnt/sx" for a folder below
// "/mnt/s/".
bool IsOnDrive(const platform::Path& root, const platform::Path& path) {
    // The spelling of the root itself answers without asking the disk, which
    // a command over many files asks once per file.
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0) return true;
    // ResolvePath strips the final separator that the root keeps, so the root given as an argument
    // arrives as `bare`: "/mnt/s" matches the root "/mnt/s/". The last test repeats the prefix
    // test through SamePath, for other spellings that SamePath accepts.
    const platform::Path bare = root.substr(0, root.size() - 1);
    if (SamePath(path, bare) || SamePath(path, root)) return true;
    return path.size() > root.size() && SamePath(path.substr(0, root.size()), root);
}

bool PassesALink(const platform::Path& root, const platform::Path& path, platform::Path* link) {
    if (path.size() <= root.size()) return false;
    const platform::Path below = path.substr(root.size());
    platform::Path at = root;
    // Each name is sought in the listing of the folder reached so far: for "a/b" below "/mnt/s/",
    // "a" is sought in "/mnt/s/", then "b" in "/mnt/s/a/". Empty names and unreadable folders pass
    // unchecked.
    for (size_t start = 0; start < below.size();) {
        size_t end = below.find(platform::kPathSeparator, start);
        if (end == platform::Path::npos) end = below.size();
        const std::u16string name = below.substr(start, end - start);
        std::vector<platform::FolderEntry> entries;
        if (!name.empty() && platform::ReadFolder(at, &entries)) {
            for (const platform::FolderEntry& entry : entries) {
                if (entry.isLink && SamePath(entry.name, name)) {
                    *link = at + name;
                    return true;
                }
            }
        }
        at += name + platform::kPathSeparator;
        start = end + 1;
    }
    return false;
}

size_t WindowsPathLength(const platform::Path& root, const platform::Path& path) {
    // A path no longer than the root counts as the root alone, which is 3; "/mnt/s/a/b.txt" below
    // "/mnt/s/" leaves 7 units, so the result is 10.
    const size_t below = path.size() > root.size() ? path.size() - root.size() : 0;
    return 3 + below;
}

namespace {

// The containers in the path's folder whose stored name is the path's name,
// as Windows compares names: `ls` shows stored names, so they are what users type.
std::vector<platform::Path> ContainersNamed(const platform::Path& path) {
    const platform::Path folder = FolderOf(path);
    // Both sides are compared after UpperCase. Every name ListFolder returns is probed, reading at
    // most kProbeNameUnits of its stored name.
    const std::u16string wanted = platform::UpperCase(FileNameOf(path));
    std::vector<platform::Path> found;
    for (const std::u16string& name : platform::ListFolder(folder)) {
        std::u16string stored;
        if (ProbeContainer(folder + name, &stored, kProbeNameUnits) && platform::UpperCase(stored) == wanted)
            found.push_back(folder + name);
    }
    return found;
}

}  // namespace

int ResolveDrivePaths(const Arguments& args, const platform::Path& root, std::vector<platform::Path>* paths) {
    // The first bad argument ends the loop with its exit code; paths pushed before it stay in
    // `paths`.
    for (const std::string& argument : args.paths) {
        platform::Path path = ResolvePath(argument);
        if (!IsOnDrive(root, path)) {
            ReportError(Shown(path) + " is not on the drive " + Shown(root));
            return kExitUsage;
        }
        // Only a path that does not exist is sought by stored name, and exactly one container must
        // match.
        if (platform::GetAttributes(path) == platform::kInvalidAttributes) {
            const std::vector<platform::Path> named = ContainersNamed(path);
            if (named.empty()) {
                ReportError("no such file or folder: " + Shown(path));
                return kExitUsage;
            }
            if (named.size() > 1) {
                ReportError(std::to_string(named.size()) + " containers hold a file named " + Shown(FileNameOf(path)) +
                            ": give the one meant by its name on the disk");
                return kExitUsage;
            }
            path = named.front();
        }
        // The link test runs on the final path, so a container found by stored name is checked
        // too.
        platform::Path link;
        if (PassesALink(root, path, &link)) {
            ReportError(Shown(path) + " lies behind the link " + Shown(link) + ", which is not followed");
            return kExitUsage;
        }
        paths->push_back(path);
    }
    return kExitOk;
}

int OpenVaultWithPaths(const Arguments& args, SecretSource& secrets, DriveFacts* drive,
                       std::vector<platform::Path>* paths) {
    const int opened = OpenVault(args, secrets, drive);
    return opened == kExitOk ? ResolveDrivePaths(args, drive->root, paths) : opened;
}
