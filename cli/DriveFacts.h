// Where the drive is and the volume figures its configuration key is built
// from. Windows asks the volume; elsewhere the figures are read from the FAT
// or exFAT boot sector, or taken from the mounted file system, since they
// must be the ones Windows reports for the same stick.
#pragma once
#include <string>

#include "cli/Arguments.h"
#include "platform/FileSystem.h"

struct DriveFacts {
    platform::Path root;  // ends in the separator
    platform::VolumeFacts facts;
    bool figuresFound = false;  // false: none could be read, all are 0
    std::string origin;         // where the figures came from, for messages
};

// `drive` empty: the volume that holds the current directory. False with a
// reason when the folder does not exist.
bool LocateDrive(const std::string& drive, DriveFacts* out, std::string* error);

// Replaces each figure the user gave and says so in `origin`.
void ApplyFigureOptions(const Arguments& args, DriveFacts* drive);

// "volume serial 1234-ABCD, 8 sectors per cluster, 1000 clusters".
std::string FiguresText(const platform::VolumeFacts& facts);
