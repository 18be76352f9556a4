#include "cli/CommandObserver.h"

#include "cli/Session.h"
#include "cli/ShownText.h"
#include "platform/Text.h"

// What failed names files of the drive: the terminal gets them without
// control or bidirectional characters.
void CommandObserver::Failed(const std::u16string& what) {
    ReportError(Shown(what));
    ++failures_;
}

size_t CommandObserver::WindowsLength(const platform::Path& path) {
    // Off the drive (a --to folder elsewhere) the path is what it is.
    return IsOnDrive(driveRoot_, path) ? WindowsPathLength(driveRoot_, path) : path.size();
}
