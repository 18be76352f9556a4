#include "explorer/FileListIcons.h"

#include <shellapi.h>

#include "explorer/Dpi.h"
#include "explorer/ExplorerState.h"
#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "rules/ListTexts.h"

namespace listicons {

namespace {

constexpr UINT kRootUnits = 3;
constexpr int kInitialImages = 16;
constexpr int kImageGrowth = 16;

// The shell's list and, for each of its positions copied so far, the
// position of the copy in ours. Our icons have the small size at the DPI the
// window was made for; above 96 DPI they come from the shell's large icons,
// drawn at twice the small size, rather than from small ones stretched. UI thread only: the watcher's changes reach
// the list through the UI thread's mailbox.
struct Images {
    int size = 16;
    HIMAGELIST own = nullptr;
    HIMAGELIST shell = nullptr;
    std::map<int, int32_t> copied;
    // A program file's own icon, by its upper-cased path: a folder shown
    // again must not append it again.
    std::map<std::u16string, int32_t> programs;
    int32_t folder = -1;
};

// One set for each icon size the window has been shown at: a move to a
// screen of another DPI takes the set drawn for it.
Images& TheImages() {
    static std::map<int, Images> sets;
    const int size = SmallIconSize(g_explorer.dpi);
    const auto found = sets.find(size);
    if (found != sets.end()) return found->second;
    Images& images = sets[size];
    images = [size] {
        Images made;
        made.size = size;
        made.own = ImageList_Create(made.size, made.size, ILC_MASK | ILC_COLOR32, kInitialImages, kImageGrowth);
        const UINT shellSize = made.size > 16 ? SHGFI_LARGEICON : SHGFI_SMALLICON;
        wchar_t root[MAX_PATH] = {};
        if (GetSystemDirectoryW(root, MAX_PATH) >= kRootUnits) {
            root[kRootUnits] = 0;
            SHFILEINFOW info{};
            made.shell = reinterpret_cast<HIMAGELIST>(
                SHGetFileInfoW(root, 0, &info, sizeof info, SHGFI_SYSICONINDEX | shellSize));
        }
        return made;
    }();
    return images;
}

// The shell's small-icon index of the name, or -1.
int ShellIndex(const std::u16string& name, DWORD attributes) {
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(platform::W(name), attributes, &info, sizeof info,
                        SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
        return -1;
    return info.iIcon;
}

int32_t AddIcon(HIMAGELIST list, HICON icon) {
    if (!list || !icon) return -1;
    const int32_t index = ImageList_AddIcon(list, icon);
    DestroyIcon(icon);
    return index;
}

// Our copy of the shell's icon at `shellIndex`, or -1.
int32_t CopyOf(Images& images, int shellIndex) {
    if (shellIndex < 0 || !images.shell) return -1;
    const auto found = images.copied.find(shellIndex);
    if (found != images.copied.end()) return found->second;
    const int32_t index = AddIcon(images.own, ImageList_GetIcon(images.shell, shellIndex, ILD_NORMAL));
    if (index != -1) images.copied[shellIndex] = index;
    return index;
}

int32_t ProgramFolderIcon(Images& images) {
    if (images.folder == -1)
        images.folder =
            AddIcon(images.own, static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_FOLDER),
                                                              IMAGE_ICON, images.size, images.size, 0)));
    return images.folder;
}

}  // namespace

HIMAGELIST ListSmallImages() { return TheImages().own; }

int32_t FileIconIndex(std::map<uint32_t, int32_t>* cache, const std::u16string& fileName) {
    const uint32_t key = IconCacheKey(fileName);
    const auto cached = cache->find(key);
    if (cached != cache->end()) return cached->second;
    const int shellIndex = ShellIndex(fileName, FILE_ATTRIBUTE_NORMAL);
    // A name the shell knows nothing of still gets its first icon, the generic document.
    const int32_t index = CopyOf(TheImages(), shellIndex < 0 ? 0 : shellIndex);
    (*cache)[key] = index;
    return index;
}

int32_t ProgramFileIconIndex(std::map<uint32_t, int32_t>* cache, const std::u16string& path,
                             const std::u16string& fileName) {
    Images& images = TheImages();
    const std::u16string key = platform::UpperCase(path);
    const auto known = images.programs.find(key);
    if (known != images.programs.end()) return known->second;
    SHFILEINFOW info{};
    int32_t index = -1;
    if (SHGetFileInfoW(platform::W(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
        index = AddIcon(images.own, info.hIcon);
    if (index == -1) return FileIconIndex(cache, fileName);
    images.programs[key] = index;
    return index;
}

int32_t FolderIconIndex(const std::u16string& path) {
    const int shellIndex = ShellIndex(path, FILE_ATTRIBUTE_DIRECTORY);
    Images& images = TheImages();
    const int32_t index = CopyOf(images, shellIndex);
    return index != -1 ? index : ProgramFolderIcon(images);
}

}  // namespace listicons
