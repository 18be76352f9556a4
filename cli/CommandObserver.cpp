#include "cli/CommandObserver.h"

#include "cli/Session.h"
#include "platform/Text.h"

void CommandObserver::Failed(const std::u16string& what) {
    ReportError(platform::ToUtf8(what));
    ++failures_;
}

size_t CommandObserver::WindowsLength(const platform::Path& path) {
    // Off the drive (a --to folder elsewhere) the path is what it is.
    return IsOnDrive(driveRoot_, path) ? WindowsPathLength(driveRoot_, path) : path.size();
}
