#include "explorer/FileListIcons.h"

#include <shellapi.h>

#include "explorer/ListTexts.h"
#include "platform/win32/Wide.h"

namespace listicons {

namespace {

constexpr UINT kRootUnits = 3;

bool AskShell(const std::u16string& name, DWORD attributes, UINT flags, SHFILEINFOW* info) {
    *info = SHFILEINFOW{};
    return SHGetFileInfoW(platform::W(name), attributes, info, sizeof *info, flags | SHGFI_USEFILEATTRIBUTES) != 0;
}

}  // namespace

HIMAGELIST SystemSmallImages() {
    wchar_t root[MAX_PATH] = {};
    if (GetSystemDirectoryW(root, MAX_PATH) < kRootUnits) return nullptr;
    root[kRootUnits] = 0;
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(root, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

int32_t FileIconIndex(std::map<uint32_t, int32_t>* cache, const std::u16string& fileName) {
    const uint32_t key = IconCacheKey(fileName);
    const auto cached = cache->find(key);
    if (cached != cache->end()) return cached->second;
    SHFILEINFOW info{};
    AskShell(fileName, FILE_ATTRIBUTE_NORMAL, SHGFI_SYSICONINDEX | SHGFI_SMALLICON, &info);
    (*cache)[key] = info.iIcon;
    return info.iIcon;
}

int32_t FolderIconIndex(const std::u16string& path) {
    SHFILEINFOW info{};
    AskShell(path, FILE_ATTRIBUTE_DIRECTORY, SHGFI_SYSICONINDEX | SHGFI_SMALLICON, &info);
    return info.iIcon;
}

}  // namespace listicons
