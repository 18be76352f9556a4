// What every command starts from: the drive with its configuration key, the
// configuration opened, and for most commands the password checked, as
// start-up and the login dialog do for the window.
#pragma once
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/DriveFacts.h"
#include "cli/SecretSource.h"
#include "cli/ShownText.h"
#include "platform/FileSystem.h"

// Prints "vaultkeep: " and the text on standard error.
void ReportError(const std::string& text);
// What a command over files did, on one line of standard error, when it left
// anything undone: "2 encrypted, 1 left unchanged: answered No, 1 failed". A
// command that did all it was asked stays quiet.
void ReportSummary(const char* verb, int done, int declined, int failed);

// Finds the drive and builds the configuration key from its figures.
int OpenDrive(const Arguments& args, DriveFacts* drive);
// Loads the configuration; on failure says why and which figures were used.
int OpenConfiguration(const DriveFacts& drive);
// Asks for the password and logs in; the vault key and the name cipher are
// then ready.
int LogIn(SecretSource& secrets);
// All three in order, then the recovery of jobs cut short, whose messages
// are printed.
int OpenVault(const Arguments& args, SecretSource& secrets, DriveFacts* drive);

// An argument as a full path without a final separator (the drive root keeps its own).
platform::Path ResolvePath(const std::string& argument);
// Whether `path` is the root or lies below it.
bool IsOnDrive(const platform::Path& root, const platform::Path& path);
// Whether a folder below the root on the way to `path`, or `path` itself, is
// a link (or reparse point), and which. Such a path leads wherever the
// drive's maker pointed it, off the drive as likely as not.
bool PassesALink(const platform::Path& root, const platform::Path& path, platform::Path* link);
// The path as the window would see it on Windows: the drive letter's three
// units, then the part below the root. Length rules are measured on this.
size_t WindowsPathLength(const platform::Path& root, const platform::Path& path);
// The command's path arguments as full paths, each on the drive and existing;
// otherwise the error is reported and the exit code returned.
int ResolveDrivePaths(const Arguments& args, const platform::Path& root, std::vector<platform::Path>* paths);
// OpenVault, then the command's path arguments resolved on the drive it found.
int OpenVaultWithPaths(const Arguments& args, SecretSource& secrets, DriveFacts* drive,
                       std::vector<platform::Path>* paths);
