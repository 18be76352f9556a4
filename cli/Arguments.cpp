#include "cli/Arguments.h"

#include <cstdio>

const char kHelpText[] =
    "Usage: vaultkeep [OPTIONS] COMMAND [PATH...]\n"
    "\n"
    "Reaches the encrypted files of a Vaultkeep drive without the window.\n"
    "\n"
    "Commands:\n"
    "  status              whether the drive is a vault and its configuration opens here\n"
    "  ls [FOLDER]         the folder as the file list shows it: name, encrypted, size\n"
    "  encrypt PATH...     encrypt files, and every file below folders, where they lie\n"
    "  decrypt PATH...     decrypt containers where they lie (folders recursively);\n"
    "                      with --to DIR, decrypt and copy into DIR instead\n"
    "  passwd              change the password; with --recovery, through the recovery answer\n"
    "  verify              check every container of the drive\n"
    "  init                make the drive a vault, as the window's first-run setup does:\n"
    "                      password twice, recovery question and answer (with\n"
    "                      --password-stdin, those four lines in that order)\n"
    "  help                this text\n"
    "\n"
    "Options:\n"
    "  --drive DIR                the drive's root (default: the current directory's volume)\n"
    "  --to DIR                   decrypt into DIR\n"
    "  --yes                      answer Yes when asked to overwrite an existing file\n"
    "  --password-stdin           read the password (and any further entries) from standard\n"
    "                             input, one per line, instead of asking without echo\n"
    "  --recovery                 passwd: change it with the recovery answer\n"
    "  --install FILE             init: also copy FILE (Vaultkeep.exe) onto the drive and\n"
    "                             write its Autorun.inf, as drive initialization does\n"
    "  --volume-serial XXXX-XXXX  the volume figures Windows reports for the drive, when\n"
    "  --sectors-per-cluster N    they cannot be read from the drive's boot sector or\n"
    "  --clusters N               differ from what this system reports\n"
    "\n"
    "Passwords are never taken from the command line.\n"
    "\n"
    "Exit codes:\n"
    "  0  success\n"
    "  1  some file could not be processed, or verify found a bad container\n"
    "  2  the command line is wrong\n"
    "  3  the drive has no configuration file\n"
    "  4  the configuration does not open with the volume figures used\n"
    "  5  wrong password or answer, or the new password was refused\n"
    "  6  interrupted\n";

namespace {

struct CommandName {
    const char* name;
    Command command;
};
const CommandName kCommands[] = {
    {"status", Command::kStatus}, {"ls", Command::kList},       {"encrypt", Command::kEncrypt},
    {"decrypt", Command::kDecrypt}, {"passwd", Command::kPasswd}, {"verify", Command::kVerify},
    {"init", Command::kInit},       {"mount", Command::kMount},   {"help", Command::kHelp},
};

bool ParseDecimal(const std::string& text, uint32_t* value) {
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

bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

bool ParseVolumeSerial(const std::string& text, uint32_t* serial) {
    std::string digits = text;
    if (digits.size() == 9 && digits[4] == '-') digits.erase(4, 1);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t n = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        n = (n << 4) | static_cast<uint32_t>(d);
    }
    *serial = n;
    return true;
}

std::string VolumeSerialText(uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

bool ParseArguments(const std::vector<std::string>& args, Arguments* out, std::string* error) {
    Arguments parsed;
    bool optionsEnded = false;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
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
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            hasValue = true;
        }
        auto takeValue = [&](std::string* into) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    *error = arg + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            *into = value;
            return true;
        };
        auto noValue = [&]() {
            if (hasValue) *error = arg + " takes no value";
            return !hasValue;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue()) return false;
            parsed.command = Command::kHelp;
        } else if (arg == "--drive") {
            if (!takeValue(&parsed.drive)) return false;
            if (parsed.drive.empty()) {
                *error = "--drive needs a folder";
                return false;
            }
        } else if (arg == "--to") {
            std::string to;
            if (!takeValue(&to)) return false;
            if (to.empty()) {
                *error = "--to needs a folder";
                return false;
            }
            parsed.to = to;
        } else if (arg == "--install") {
            std::string install;
            if (!takeValue(&install)) return false;
            if (install.empty()) {
                *error = "--install needs the program's file";
                return false;
            }
            parsed.install = install;
        } else if (arg == "--volume-serial") {
            std::string text;
            uint32_t serial = 0;
            if (!takeValue(&text)) return false;
            if (!ParseVolumeSerial(text, &serial)) {
                *error = "--volume-serial wants eight hexadecimal digits such as 1234-ABCD, not \"" + text + "\"";
                return false;
            }
            parsed.volumeSerial = serial;
        } else if (arg == "--sectors-per-cluster") {
            std::string text;
            uint32_t n = 0;
            if (!takeValue(&text)) return false;
            if (!ParseDecimal(text, &n) || !IsPowerOfTwo(n)) {
                *error = "--sectors-per-cluster wants a power of two such as 8, not \"" + text + "\"";
                return false;
            }
            parsed.sectorsPerCluster = n;
        } else if (arg == "--clusters") {
            std::string text;
            uint32_t n = 0;
            if (!takeValue(&text)) return false;
            if (!ParseDecimal(text, &n) || n == 0) {
                *error = "--clusters wants a whole number of clusters, not \"" + text + "\"";
                return false;
            }
            parsed.clusters = n;
        } else if (arg == "--password-stdin") {
            if (!noValue()) return false;
            parsed.passwordStdin = true;
        } else if (arg == "--recovery") {
            if (!noValue()) return false;
            parsed.recovery = true;
        } else if (arg == "--plain-new") {
            if (!noValue()) return false;
            parsed.plainNew = true;
        } else if (arg == "--yes" || arg == "-y") {
            if (!noValue()) return false;
            parsed.yes = true;
        } else if (arg == "--password" || arg == "-p" || arg == "--answer") {
            *error = "passwords are never taken from the command line: give none and you are asked for it, "
                     "or use --password-stdin";
            return false;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }

    if (parsed.command == Command::kHelp) {
        *out = parsed;
        return true;
    }
    if (words.empty()) {
        *error = "no command given";
        return false;
    }
    for (const CommandName& known : kCommands)
        if (words[0] == known.name) parsed.command = known.command;
    if (parsed.command == Command::kNone) {
        *error = "unknown command \"" + words[0] + "\"";
        return false;
    }
    parsed.paths.assign(words.begin() + 1, words.end());

    const Command command = parsed.command;
    const size_t count = parsed.paths.size();
    if ((command == Command::kEncrypt || command == Command::kDecrypt) && count == 0) {
        *error = words[0] + " needs at least one path";
        return false;
    }
    if (command == Command::kList && count > 1) {
        *error = "ls takes at most one folder";
        return false;
    }
    if ((command == Command::kStatus || command == Command::kPasswd || command == Command::kVerify ||
         command == Command::kHelp || command == Command::kInit) &&
        count > 0) {
        *error = words[0] + " takes no paths";
        return false;
    }
    if (command == Command::kMount && count != 1) {
        *error = "mount needs one folder to mount the drive on";
        return false;
    }
    if (parsed.plainNew && command != Command::kMount) {
        *error = "--plain-new belongs to mount";
        return false;
    }
    if (parsed.to && command != Command::kDecrypt) {
        *error = "--to belongs to decrypt";
        return false;
    }
    if (parsed.install && command != Command::kInit) {
        *error = "--install belongs to init";
        return false;
    }
    if (parsed.recovery && command != Command::kPasswd) {
        *error = "--recovery belongs to passwd";
        return false;
    }
    *out = parsed;
    return true;
}
