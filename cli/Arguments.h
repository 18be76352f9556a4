// The command line of `vaultkeep`: one command, its paths and the options.
// Parsing is pure so that every rule can be checked from a table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Command { kNone, kHelp, kStatus, kList, kEncrypt, kDecrypt, kPasswd, kVerify, kInit, kVersion, kMount };

struct Arguments {
    Command command = Command::kNone;
    std::vector<std::string> paths;
    std::string drive;  // empty: the volume of the current directory
    std::optional<std::string> to;
    std::optional<std::string> install;  // init: the program to copy onto the drive
    std::optional<std::string> config;   // the configuration file, instead of the drive's own
    std::optional<uint32_t> volumeSerial;
    std::optional<uint32_t> sectorsPerCluster;
    std::optional<uint32_t> clusters;
    bool passwordStdin = false;
    bool recovery = false;  // passwd through the recovery answer
    bool yes = false;       // answer Yes to overwrite questions
    bool plainNew = false;  // mount: new files stay plain
    bool longList = false;  // ls: the name on the disk beside each entry
};

// False with a one-line reason when the command line is not usable.
bool ParseArguments(const std::vector<std::string>& args, Arguments* out, std::string* error);

// "1234ABCD" or "1234-ABCD", as Windows shows a volume serial.
bool ParseVolumeSerial(const std::string& text, uint32_t* serial);
// "1234-ABCD".
std::string VolumeSerialText(uint32_t serial);

// One table of the commands, the options and the exit codes: the help text,
// the parser's rules, the manual page and the shell completions all come
// from it.
enum class PathKind { kNone, kFolder, kPath, kMountPoint };

struct CommandSpec {
    const char* name;
    Command command;
    const char* operands;  // as the usage shows them, "" for none
    const char* summary;   // lines after the first are continuations
    PathKind paths;
    size_t minPaths;
    size_t maxPaths;        // SIZE_MAX: no limit
    const char* pathsRule;  // the error, after the command's name, when the count is wrong
};

enum class ValueKind { kNone, kFolder, kFile, kText };

struct OptionSpec {
    const char* name;   // "--drive"
    const char* alias;  // "-y", or nullptr
    const char* value;  // "DIR", or nullptr when it takes none
    ValueKind valueKind;
    const char* belongsTo;  // the only command it applies to, or nullptr
    const char* summary;
};

struct ExitCodeSpec {
    int code;
    const char* meaning;
};

extern const CommandSpec kCommandSpecs[];
extern const size_t kCommandSpecCount;
extern const OptionSpec kOptionSpecs[];
extern const size_t kOptionSpecCount;
extern const ExitCodeSpec kExitCodeSpecs[];
extern const size_t kExitCodeSpecCount;

// `vaultkeep help`.
std::string HelpText();
const char* UsageLine();
const char* DescriptionText();
const char* PasswordNote();
