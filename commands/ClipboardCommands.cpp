#include "commands/ClipboardCommands.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/ExplorerView.h"
#include "commands/ShellFileOperation.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "win/Win32Handles.h"

namespace {

constexpr wchar_t kPreferredDropEffect[] = L"Preferred DropEffect";
constexpr DWORD kEffectCopy = 1;
constexpr DWORD kEffectMove = 2;
// The file-drop header in UTF-16 units: the list starts right after it.
constexpr size_t kDropHeaderUnits = sizeof(DROPFILES) / sizeof(char16_t);
static_assert(sizeof(DROPFILES) == 20, "other programs read the list at offset 20");
// Other programs may keep reading the blocks after this one has exited.
constexpr UINT kClipboardBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE;

// The clipboard, open for one command.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool open() const { return open_; }

private:
    bool open_;
};

// Hands the block to the clipboard, which owns it from then on; otherwise it
// is still the caller's to free.
bool PutOnClipboard(GlobalMemory* block, UINT format) {
    if (!*block || !SetClipboardData(format, block->get())) return false;
    block->release();
    return true;
}

// A global memory block's bytes, locked for the lifetime of the object.
class LockedGlobal {
public:
    explicit LockedGlobal(HGLOBAL block) : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
    ~LockedGlobal() {
        if (data_) GlobalUnlock(block_);
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    void* data() const { return data_; }

private:
    HGLOBAL block_;
    void* data_;
};

void PutFileList(const std::vector<std::u16string>& paths) {
    size_t units = 0;
    for (const std::u16string& path : paths) units += path.size() + 1;
    GlobalMemory block(GlobalAlloc(kClipboardBlockFlags, (units + 1 + kDropHeaderUnits) * sizeof(char16_t)));
    {
        LockedGlobal locked(block.get());
        if (!locked.data()) return;
        auto* header = static_cast<DROPFILES*>(locked.data());
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        char16_t* out = static_cast<char16_t*>(locked.data()) + kDropHeaderUnits;
        // The block is zeroed: each path's terminator and the final zero are already there.
        for (const std::u16string& path : paths) {
            std::memcpy(out, path.data(), path.size() * sizeof(char16_t));
            out += path.size() + 1;
        }
    }
    PutOnClipboard(&block, CF_HDROP);
}

void PutDropEffect(DWORD effect) {
    GlobalMemory block(GlobalAlloc(kClipboardBlockFlags, sizeof(DWORD)));
    {
        LockedGlobal locked(block.get());
        if (!locked.data()) return;
        std::memcpy(locked.data(), &effect, sizeof(effect));
    }
    PutOnClipboard(&block, RegisterClipboardFormatW(kPreferredDropEffect));
}

// What the writer of the clipboard asked for; a copy unless it said move.
bool ClipboardAsksForMove() {
    HGLOBAL block = GetClipboardData(RegisterClipboardFormatW(kPreferredDropEffect));
    if (!block || GlobalSize(block) < sizeof(DWORD)) return false;
    LockedGlobal locked(block);
    if (!locked.data()) return false;
    DWORD effect = 0;
    std::memcpy(&effect, locked.data(), sizeof(effect));
    return effect == kEffectMove;
}

// With the focus in the tree it is the tree's folder the user means, as with
// its Delete and Rename, not the rows that stay selected in the list. The
// drive itself is never put on the clipboard.
std::vector<std::u16string> PathsToPut() {
    const ExplorerView& explorer = Explorer();
    if (!explorer.focusInTree()) return explorer.selection();
    if (!explorer.selectedFolderHasParent()) return {};
    platform::Path folder = explorer.currentFolder();
    if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    return {folder};
}

}  // namespace

void CopyToClipboard(bool cut) {
    // Nothing chosen leaves what another program put there.
    const std::vector<std::u16string> paths = PathsToPut();
    if (paths.empty()) return;
    OpenedClipboard clipboard(Explorer().mainWindow());
    if (!clipboard.open()) return;
    EmptyClipboard();
    PutFileList(paths);
    PutDropEffect(cut ? kEffectMove : kEffectCopy);
}

void PasteFromClipboard() {
    ExplorerView& explorer = Explorer();
    OpenedClipboard clipboard(explorer.mainWindow());
    if (!clipboard.open()) return;
    if (!IsClipboardFormatAvailable(CF_HDROP)) return;
    const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    if (!drop) return;
    std::vector<std::u16string> sources;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::u16string name;
        if (DroppedFileName(drop, index, &name)) sources.push_back(name);
    }
    const UINT operation = ClipboardAsksForMove() ? FO_MOVE : FO_COPY;
    explorer.syncCurrentFolder();
    // Whatever of the same name is in the folder is asked about first.
    OverwriteQuestions questions(explorer.mainWindow());
    PlaceWithShell(operation, sources, explorer.currentFolder(), questions, FOF_NOCONFIRMMKDIR);
    explorer.refillList();
}

void CutSelection() { CopyToClipboard(true); }
void CopySelection() { CopyToClipboard(false); }
void PasteFiles() { PasteFromClipboard(); }
