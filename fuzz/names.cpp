// Long, odd and malformed names and paths through the name and path helpers.
#include <cstring>

#include "engine/ContainerIo.h"
#include "engine/ScrambledName.h"
#include "engine/WorkItems.h"
#include "platform/Text.h"
#include "rules/StoredName.h"
#include "rules/TreePaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(&text[0], data, text.size() * 2);
    const std::u16string scrambled = ScrambledFileName(text);
    if (scrambled.size() != 28) __builtin_trap();
    const platform::Path folder = FolderOf(text);
    const platform::Path name = FileNameOf(text);
    if (folder + name != text) __builtin_trap();
    (void)IsStagingName(name);
    // Whatever a container's stored name holds, its file lands in the folder given.
    platform::Path joined;
    if (JoinStoredName(u"E:\\Docs\\", text, &joined) && !SameTreePath(ParentFolder(joined), u"E:\\Docs\\"))
        __builtin_trap();
    (void)SamePath(text, platform::UpperCase(text));
    const std::string utf8 = platform::ToUtf8(text);
    (void)platform::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    (void)platform::FormatText(text, {text, name});
    (void)platform::Truncated(text, size % 64);
    (void)utf8;
    return 0;
}
