/*
 * Compares the free space on the destination's drive with the source's size, and shows a copy
 * error when there is not enough.
 */
#include "plan/CopyRoom.h"

#include <cstdint>
#include <string>

#include "platform/Prompt.h"
#include "platform/Text.h"

bool HasRoomToCopy(const platform::Path& source, const platform::Path& destination) {
    const platform::Path root = platform::DriveRootOf(destination);
    uint64_t available = 0;
    // If the free space cannot be read, it counts as zero, so any non-empty file is refused with
    // the message.
    if (!platform::FreeBytesFor(root, &available)) available = 0;
    uint64_t size = 0;
    if (!platform::EntrySize(source, &size)) return false;
    if (size <= available) return true;
    const std::u16string text = platform::Truncated(
        platform::FormatText(
            u"There are not enough bytes free on %s to copy %s.\r\nAt least %s bytes are required and "
            u"only %s are available.",
            {root, source, platform::FromUtf8(std::to_string(size)), platform::FromUtf8(std::to_string(available))}),
        1024);
    platform::ShowMessage(platform::MainWindow(), text, u"Copy Error", platform::kMbOk);
    return false;
}
