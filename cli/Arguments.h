// The command line of `vaultkeep`: one command, its paths and the options.
// Parsing is pure so that every rule can be checked from a table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Command { kNone, kHelp, kStatus, kList, kEncrypt, kDecrypt, kPasswd, kVerify, kInit, kMount };

struct Arguments {
    Command command = Command::kNone;
    std::vector<std::string> paths;
    std::string drive;  // empty: the volume of the current directory
    std::optional<std::string> to;
    std::optional<std::string> install;  // init: the program to copy onto the drive
    std::optional<uint32_t> volumeSerial;
    std::optional<uint32_t> sectorsPerCluster;
    std::optional<uint32_t> clusters;
    bool passwordStdin = false;
    bool recovery = false;  // passwd through the recovery answer
    bool yes = false;       // answer Yes to overwrite questions
    bool plainNew = false;  // mount: new files stay plain
};

// False with a one-line reason when the command line is not usable.
bool ParseArguments(const std::vector<std::string>& args, Arguments* out, std::string* error);

// "1234ABCD" or "1234-ABCD", as Windows shows a volume serial.
bool ParseVolumeSerial(const std::string& text, uint32_t* serial);
// "1234-ABCD".
std::string VolumeSerialText(uint32_t serial);

extern const char kHelpText[];
