/*
 * Lets command-line options override the volume figures read from the drive, and renders the
 * figures as text for messages. ApplyFigureOptions records in the drive's origin which figures
 * came from options, so a later FiguresText line can be traced to its source.
 */
#include "cli/DriveFacts.h"

void ApplyFigureOptions(const Arguments& args, DriveFacts* drive) {
    std::string given;
    auto note = [&](const char* what) { given += given.empty() ? what : std::string(", ") + what; };
    if (args.volumeSerial) {
        drive->facts.serialNumber = *args.volumeSerial;
        note("serial");
    }
    if (args.sectorsPerCluster) {
        drive->facts.sectorsPerCluster = *args.sectorsPerCluster;
        note("sectors per cluster");
    }
    if (args.clusters) {
        drive->facts.totalClusters = *args.clusters;
        note("clusters");
    }
    if (given.empty()) return;
    // If all three figures are given, or none could be read, the options alone are the source.
    // Otherwise the note is appended to the existing origin, for example "; given by option:
    // serial".
    const bool all = args.volumeSerial && args.sectorsPerCluster && args.clusters;
    if (all || !drive->figuresFound)
        drive->origin = "given by option (" + given + ")";
    else
        drive->origin += "; given by option: " + given;
    // Any single given figure counts as found, even if the others stay 0.
    drive->figuresFound = true;
}

std::string FiguresText(const platform::VolumeFacts& facts) {
    return "volume serial " + VolumeSerialText(facts.serialNumber) + ", " + std::to_string(facts.sectorsPerCluster) +
           " sectors per cluster, " + std::to_string(facts.totalClusters) + " clusters";
}
