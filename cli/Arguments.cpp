/*
 * Defines the command line's tables of commands, options and exit codes, renders them as the help
 * text, and parses an argument list against them. ParseArguments first walks every argument. It
 * splits options (given as --name=value or with the following argument as value) from plain words,
 * applies each option to an Arguments record, and refuses password options outright. It then takes
 * the first word as the command and the remaining words as paths, checks the path count against
 * that command's row, and checks that each given option belongs to that command. HelpText and
 * FindOption read the same tables, so a new row appears in both the help and the lookup, though an
 * option still needs its own branch in ParseArguments to set anything.
 */
#include "cli/Arguments.h"

#include <cstdint>
#include <cstdio>

#include "cli/WineFigures.h"

namespace {
// Marks a command with no upper limit on paths, as encrypt and decrypt have.
constexpr size_t kAny = SIZE_MAX;
constexpr char kUsage[] = "vaultkeep [OPTIONS] COMMAND [PATH...]";
constexpr char kDescription[] = "Reaches the encrypted files of a Vaultkeep drive without the window.";
constexpr char kPasswordNote[] = "Passwords are never taken from the command line.";
}  // namespace

// Each row gives name, command, operand text for the help, summary (a newline starts a
// continuation line), path kind, minimum and maximum paths, and the phrase appended to the name
// when the count is wrong, e.g. "ls takes at most one folder".
const CommandSpec kCommandSpecs[] = {
    {"status", Command::kStatus, "", "whether the drive is a vault and its configuration opens here", PathKind::kNone,
     0, 0, "takes no paths"},
    {"ls", Command::kList, "[FOLDER]", "the folder as the file list shows it: name, encrypted, size", PathKind::kFolder,
     0, 1, "takes at most one folder"},
    {"encrypt", Command::kEncrypt, "PATH...", "encrypt files, and every file below folders, where they lie",
     PathKind::kPath, 1, kAny, "needs at least one path"},
    {"decrypt", Command::kDecrypt, "PATH...",
     "decrypt containers where they lie (folders recursively);\nwith --to DIR, decrypt and copy into DIR instead",
     PathKind::kPath, 1, kAny, "needs at least one path"},
    {"passwd", Command::kPasswd, "", "change the password; with --recovery, through the recovery answer",
     PathKind::kNone, 0, 0, "takes no paths"},
    {"verify", Command::kVerify, "", "check every container of the drive", PathKind::kNone, 0, 0, "takes no paths"},
    {"init", Command::kInit, "",
     "make the drive a vault, as the window's first-run setup does:\npassword twice, recovery question and answer "
     "(with\n--password-stdin, those four lines in that order)",
     PathKind::kNone, 0, 0, "takes no paths"},
    {"mount", Command::kMount, "MOUNTPOINT",
     "show the drive's files decrypted under MOUNTPOINT (Linux) until\nit is unmounted (fusermount3 -u MOUNTPOINT) or "
     "interrupted;\nwhat is written there is encrypted as encrypt does",
     PathKind::kMountPoint, 1, 1, "needs one folder to mount the drive on"},
    {"help", Command::kHelp, "", "this text", PathKind::kNone, 0, 0, "takes no paths"},
};
const size_t kCommandSpecCount = sizeof kCommandSpecs / sizeof kCommandSpecs[0];

// Each row gives long name, optional short alias, value placeholder (null when the option takes
// none), value kind, the command it belongs to (null for any) and summary; a non-null placeholder
// is what makes the parser demand a value.
const OptionSpec kOptionSpecs[] = {
    {"--drive", nullptr, "DIR", ValueKind::kFolder, nullptr,
     "the drive's root (default: the nearest folder above the current\ndirectory that holds a vault, else its volume)"},
    {"--to", nullptr, "DIR", ValueKind::kFolder, "decrypt", "decrypt into DIR"},
    {"--yes", "-y", nullptr, ValueKind::kNone, nullptr, "answer Yes when asked to overwrite an existing file"},
    {"--password-stdin", nullptr, nullptr, ValueKind::kNone, nullptr,
     "read the password (and any further entries) from standard\ninput, one per line, instead of asking without echo"},
    {"--recovery", nullptr, nullptr, ValueKind::kNone, "passwd", "passwd: change it with the recovery answer"},
    {"--install", nullptr, "FILE", ValueKind::kFile, "init",
     "init: also copy FILE (Vaultkeep.exe) onto the drive and\nwrite its Autorun.inf, as drive initialization does"},
    {"--long", "-l", nullptr, ValueKind::kNone, "ls", "ls: each entry's name on the disk beside it"},
    {"--plain-new", nullptr, nullptr, ValueKind::kNone, "mount",
     "mount: files created through the mount stay plain\ninstead of becoming containers"},
    {"--config", nullptr, "FILE", ValueKind::kFile, nullptr,
     "open FILE instead of the drive's Vaultkeep.dat: a configuration\nkept aside by the window's setup "
     "(Vaultkeep.dat.kept-...),\nwith the figures of the volume it was written on"},
    {"--volume-serial", nullptr, "XXXX-XXXX", ValueKind::kText, nullptr,
     "the volume serial Windows reports for the drive"},
    {"--sectors-per-cluster", nullptr, "N", ValueKind::kText, nullptr,
     "its sectors per cluster, as Windows reports them"},
    {"--clusters", nullptr, "N", ValueKind::kText, nullptr,
     "its cluster count; give these three when they cannot be read\nfrom the drive's boot sector or differ from what "
     "this system\nreports"},
    {"--help", "-h", nullptr, ValueKind::kNone, nullptr, "this text"},
    {"--version", nullptr, nullptr, ValueKind::kNone, nullptr, "the program's version"},
};
const size_t kOptionSpecCount = sizeof kOptionSpecs / sizeof kOptionSpecs[0];

const ExitCodeSpec kExitCodeSpecs[] = {
    {0, "success"},
    {1,
     "some file could not be processed or was left as it was (a question answered No), or verify found a bad "
     "container"},
    {2, "the command line is wrong"},
    {3, "the drive has no configuration file"},
    {4, "the configuration does not open with the volume figures used"},
    {5, "wrong password or answer, or the new password was refused"},
    {6, "interrupted"},
};
const size_t kExitCodeSpecCount = sizeof kExitCodeSpecs / sizeof kExitCodeSpecs[0];

namespace {

// A left column of `width`, then the summary with its continuation lines
// indented to meet it.
void AddRow(std::string* out, const std::string& left, size_t width, const std::string& summary) {
    // Pads the left column out to `width`, or with one space when it is already that wide or
    // wider, so the summary never touches it; e.g. "ls [FOLDER]" (11 characters) at width 20 gets
    // 9 spaces.
    std::string row = "  " + left;
    row.append(left.size() < width ? width - left.size() : 1, ' ');
    for (char c : summary) {
        row += c;
        // Each newline is followed by width + 2 spaces, the two-space indent plus the column, so
        // continuation lines start under the summary's first line.
        if (c == '\n') row.append(width + 2, ' ');
    }
    *out += row + "\n";
}

}  // namespace

std::string HelpText() {
    std::string text = std::string("Usage: ") + kUsage + "\n\n" + kDescription + "\n\nCommands:\n";
    for (const CommandSpec& c : kCommandSpecs)
        AddRow(&text, std::string(c.name) + (*c.operands ? " " : "") + c.operands, 20, c.summary);
    text += "\nOptions:\n";
    for (const OptionSpec& o : kOptionSpecs) {
        std::string left = o.name;
        // Gives left columns such as "--long, -l" or "--volume-serial XXXX-XXXX".
        if (o.alias) left += std::string(", ") + o.alias;
        if (o.value) left += std::string(" ") + o.value;
        AddRow(&text, left, 27, o.summary);
    }
    text += std::string("\n") + kPasswordNote + "\n\nExit codes:\n";
    for (const ExitCodeSpec& e : kExitCodeSpecs) text += "  " + std::to_string(e.code) + "  " + e.meaning + "\n";
    return text;
}

const char* UsageLine() { return kUsage; }
const char* DescriptionText() { return kDescription; }
const char* PasswordNote() { return kPasswordNote; }

namespace {

// Linear search by exact match on the long name or alias, so a --name=value argument must have its
// value split off first, as ParseArguments does.
const OptionSpec* FindOption(const std::string& arg) {
    for (const OptionSpec& o : kOptionSpecs)
        if (arg == o.name || (o.alias && arg == o.alias)) return &o;
    return nullptr;
}

bool ParseDecimal(const std::string& text, uint32_t* value) {
    // Only 1 to 10 decimal digits are accepted, with no sign or spaces; ten digits stay below
    // 10^10 and so cannot overflow 64 bits, and the range check then refuses anything above 4 294
    // 967 295.
    if (text.empty() || text.size() > 10) return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFull) return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

// n & (n - 1) clears the lowest set bit, so it is zero only when a single bit is set: 8 & 7 = 0,
// while 12 & 11 = 8.
bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

bool ParseVolumeSerial(const std::string& text, uint32_t* serial) {
    std::string digits = text;
    // Takes the dash only after the fourth of nine characters, so "1234-ABCD" becomes "1234ABCD",
    // and up to eight bare digits are also accepted; the parse succeeds only when every remaining
    // character is a leading hex digit.
    if (digits.size() == 9 && digits[4] == '-') digits.erase(4, 1);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t n = 0;
    if (LeadingHexDigits(digits, &n) != digits.size()) return false;
    *serial = n;
    return true;
}

std::string VolumeSerialText(uint32_t serial) {
    char text[16];
    // Upper 16 bits, a dash, then the lower 16 bits, each as four uppercase hex digits: 0x1234ABCD
    // gives "1234-ABCD", the form ParseVolumeSerial reads back.
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

bool ParseArguments(const std::vector<std::string>& args, Arguments* out, std::string* error) {
    Arguments parsed;
    bool optionsEnded = false;
    std::vector<std::string> words;
    std::vector<const OptionSpec*> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-", any text not starting with a dash, and everything after "--" are taken as
        // words.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        // Only long options use the --name=value form; a short option with one, e.g. "-y=1", is
        // looked up whole and reported as unknown.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        // These names are not in the option table, so they are checked before the lookup to get
        // this explanation instead of "unknown option".
        if (arg == "--password" || arg == "-p" || arg == "--answer") {
            *error =
                "passwords are never taken from the command line: give none and you are asked for it, "
                "or use --password-stdin";
            return false;
        }
        const OptionSpec* option = FindOption(arg);
        if (!option) {
            *error = "unknown option " + arg;
            return false;
        }
        // An option with a placeholder takes its value from =value, or else consumes the next
        // argument whatever it looks like, so "--to --yes" sets the folder to "--yes".
        if (option->value) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    *error = arg + " needs a value";
                    return false;
                }
                value = args[++i];
            }
        } else if (hasValue) {
            *error = arg + " takes no value";
            return false;
        }
        // Kept so that the belongs-to check can run once the command word is known, after every
        // argument has been read.
        given.push_back(option);
        const std::string name = option->name;

        // --help wins whatever the order: --version sets kVersion only when help is not already
        // chosen, and a later --help overwrites it.
        if (name == "--help") {
            parsed.command = Command::kHelp;
        } else if (name == "--version") {
            if (parsed.command != Command::kHelp) parsed.command = Command::kVersion;
        } else if (name == "--drive") {
            if (value.empty()) {
                *error = "--drive needs a folder";
                return false;
            }
            parsed.drive = value;
        } else if (name == "--to") {
            if (value.empty()) {
                *error = "--to needs a folder";
                return false;
            }
            parsed.to = value;
        } else if (name == "--install") {
            if (value.empty()) {
                *error = "--install needs the program's file";
                return false;
            }
            parsed.install = value;
        } else if (name == "--config") {
            if (value.empty()) {
                *error = "--config needs the configuration's file";
                return false;
            }
            parsed.config = value;
        } else if (name == "--volume-serial") {
            uint32_t serial = 0;
            if (!ParseVolumeSerial(value, &serial)) {
                *error = "--volume-serial wants eight hexadecimal digits such as 1234-ABCD, not \"" + value + "\"";
                return false;
            }
            parsed.volumeSerial = serial;
        } else if (name == "--sectors-per-cluster") {
            uint32_t n = 0;
            if (!ParseDecimal(value, &n) || !IsPowerOfTwo(n)) {
                *error = "--sectors-per-cluster wants a power of two such as 8, not \"" + value + "\"";
                return false;
            }
            parsed.sectorsPerCluster = n;
        } else if (name == "--clusters") {
            uint32_t n = 0;
            if (!ParseDecimal(value, &n) || n == 0) {
                *error = "--clusters wants a whole number of clusters, not \"" + value + "\"";
                return false;
            }
            parsed.clusters = n;
        } else if (name == "--password-stdin") {
            parsed.passwordStdin = true;
        } else if (name == "--recovery") {
            parsed.recovery = true;
        } else if (name == "--yes") {
            parsed.yes = true;
        } else if (name == "--plain-new") {
            parsed.plainNew = true;
        } else if (name == "--long") {
            parsed.longList = true;
        }
    }

    // Help and version return before a command word is looked at, so "vaultkeep --help" and
    // "vaultkeep bogus --help" both succeed, and options that belong to a command are not checked.
    if (parsed.command == Command::kHelp || parsed.command == Command::kVersion) {
        *out = parsed;
        return true;
    }
    if (words.empty()) {
        *error = "no command given";
        return false;
    }
    const CommandSpec* command = nullptr;
    // Exact match on each command name; the names in the table are distinct, so at most one
    // matches.
    for (const CommandSpec& known : kCommandSpecs)
        if (words[0] == known.name) command = &known;
    if (!command) {
        *error = "unknown command \"" + words[0] + "\"";
        return false;
    }
    parsed.command = command->command;
    parsed.paths.assign(words.begin() + 1, words.end());
    // For example, "ls a b" gives two paths against a maximum of one and fails with "ls takes at
    // most one folder".
    if (parsed.paths.size() < command->minPaths || parsed.paths.size() > command->maxPaths) {
        *error = std::string(command->name) + " " + command->pathsRule;
        return false;
    }
    if (parsed.config && parsed.command == Command::kInit) {
        *error = "--config names a configuration to open; init writes the drive's own";
        return false;
    }
    // An option tied to a command is refused with any other command, e.g. --to with encrypt gives
    // "--to belongs to decrypt".
    for (const OptionSpec* option : given) {
        if (option->belongsTo && words[0] != option->belongsTo) {
            *error = std::string(option->name) + " belongs to " + option->belongsTo;
            return false;
        }
    }
    *out = parsed;
    return true;
}
