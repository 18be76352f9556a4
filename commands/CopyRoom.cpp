/*
 * Checks that the destination drive has room for the source file before a copy. A shortfall is
 * reported in a message box.
 */
#include "commands/CopyRoom.h"

#include <windows.h>

#include <cstdint>

#include "platform/FileSystem.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"

bool HasRoomToCopy(const std::u16string& source, const std::u16string& destination) {
    // The drive root comes from the destination's first character, so "D:\out" gives "D:\". An
    // empty destination gives an empty root.
    const std::u16string root = destination.empty() ? std::u16string() : destination.substr(0, 1) + u":\\";
    uint64_t available = 0;
    // If the free space cannot be read, it counts as 0, so only an empty file passes.
    if (!platform::FreeBytesFor(root, &available)) available = 0;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A source that cannot be read fails without any message.
    if (!GetFileAttributesExW(platform::W(source), GetFileExInfoStandard, &data)) return false;
    const uint64_t size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    // A size equal to the free space still passes.
    if (size <= available) return true;
    const std::u16string text = platform::Truncated(
        platform::FormatText(u"There are not enough bytes free on %s to copy %s.\r\nAt least %s bytes are required and "
                             u"only %s are available.",
                             {root, source, platform::FromUtf8(std::to_string(size)),
                              platform::FromUtf8(std::to_string(available))}),
        1024);
    platform::ShowMessage(platform::MainWindow(), text, u"Copy Error", platform::kMbOk);
    return false;
}
