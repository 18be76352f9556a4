/*
 * Deletes one file after clearing its attributes, and tells the user why a delete failed in a box
 * owned by the desktop.
 */
#include "platform/DeleteFileReporting.h"

#include "platform/Prompt.h"
#include "platform/Text.h"

bool DeleteFileReporting(const platform::Path& path) {
    // A folder the delete command could not empty is reported here too.
    if (platform::GetAttributes(path) == platform::kInvalidAttributes) return true;
    // Clearing a read-only bit first lets the removal go through.
    platform::SetAttributes(path, platform::kAttrNormal);
    if (!platform::RemoveFile(path)) {
        // The error code is read at once, before other calls can replace it.
        const std::u16string reason = platform::SystemMessage(platform::LastError());
        const std::u16string text = platform::FormatText(
            u"There was an error while trying to delete the the file %s.\n\nWindows message: %s", {path, reason});
        platform::ShowMessage(platform::kDesktopOwner, platform::Truncated(text, 1024), u"Delete Error",
                              platform::kMbOk);
        return false;
    }
    return true;
}
