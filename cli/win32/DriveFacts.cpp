// On Windows the volume answers for itself, exactly as it does for the window.
#include "cli/DriveFacts.h"

#include <windows.h>

#include "platform/Text.h"
#include "platform/win32/Wide.h"

bool LocateDrive(const std::string& drive, DriveFacts* out, std::string* error) {
    platform::Path folder = platform::FullPath(drive.empty() ? u"." : platform::FromUtf8(drive));
    const DWORD attributes = GetFileAttributesW(platform::W(folder));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *error = "the drive folder " + platform::ToUtf8(folder) + " does not exist";
        return false;
    }
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    const platform::Path volume = platform::DriveRootOf(folder);
    out->root = drive.empty() ? volume : folder;
    // Started in a folder of the drive, the vault is the nearest folder above
    // that holds a configuration, up to the volume's root.
    if (drive.empty()) {
        for (platform::Path at = folder; at.size() >= volume.size();) {
            if (GetFileAttributesW(platform::W(at + u"Vaultkeep.dat")) != INVALID_FILE_ATTRIBUTES) {
                out->root = at;
                break;
            }
            if (at.size() <= volume.size()) break;
            const size_t cut = at.find_last_of(u'\\', at.size() - 2);
            if (cut == platform::Path::npos) break;
            at = at.substr(0, cut + 1);
        }
    }
    out->facts = platform::QueryVolume(volume);
    out->figuresFound = out->facts.serialNumber != 0 || out->facts.totalClusters != 0;
    out->origin = "reported by Windows for " + platform::ToUtf8(volume);
    return true;
}
