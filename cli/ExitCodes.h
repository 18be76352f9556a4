// The exit codes of the command line, as its help text documents them.
#pragma once

enum ExitCode : int {
    kExitOk = 0,
    kExitFailed =
        1,           // some file was not processed (failed, or a question answered No), or verify found a bad container
    kExitUsage = 2,  // the command line itself is wrong
    kExitNoVault = 3,      // the drive has no configuration file
    kExitWrongVolume = 4,  // the configuration does not open with these volume figures
    kExitRefused = 5,      // wrong password or answer, or a new password the rules refuse
    kExitInterrupted = 6,  // stopped by the user (Ctrl-C)
};
