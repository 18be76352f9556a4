/*
 * Drives and reads the common controls of another process for UI tests. A message whose argument
 * points at a structure or at text gets a RemoteBlock allocated inside the target process. The
 * request is written there, the control fills it in its own address space, and the result is read
 * back. Every message goes through Send, which gives up after kSendTimeoutMs or when the target
 * hangs. A failure anywhere returns an empty or partial result, or false, instead of waiting.
 */
#include "tests/ui/Controls.h"

#include <commctrl.h>

#include <functional>

namespace ui {
namespace {

constexpr UINT kSendTimeoutMs = 5000;
// Size in wide characters of every remote text buffer, terminator included.
constexpr int kTextUnits = 512;

// A block of memory inside another process, freed with it.
class RemoteBlock {
public:
    // Opens the process with only the rights that allocating, reading and writing its memory need.
    // If either step fails, ok() stays false and the destructor frees only what was obtained.
    RemoteBlock(DWORD processId, SIZE_T size)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)),
          size_(size) {
        if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool ok() const { return address_ != nullptr; }
    // The address is in the other process, so it is only good as a message argument or for Read
    // and Write, never for dereferencing here.
    char* at(SIZE_T offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
        SIZE_T done = 0;
        // Ranges beyond the allocated size and partial copies both count as failure.
        return offset + size <= size_ && WriteProcessMemory(process_, at(offset), data, size, &done) && done == size;
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        SIZE_T done = 0;
        return offset + size <= size_ && ReadProcessMemory(process_, at(offset), data, size, &done) && done == size;
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    SIZE_T size_ = 0;
};

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) {
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, result) != 0;
}

// The text the remote buffer at `offset` holds, up to its terminating zero.
std::wstring ReadText(const RemoteBlock& block, SIZE_T offset) {
    // The whole buffer is read in one call. Forcing the last unit to zero keeps the string bounded
    // even when the control filled all 512 units.
    std::vector<wchar_t> text(kTextUnits, L'\0');
    if (!block.Read(offset, text.data(), text.size() * sizeof(wchar_t))) return L"";
    text.back() = L'\0';
    return text.data();
}

struct DescendantSearch {
    const wchar_t* className;
    int id;
    HWND found;
};

// EnumChildWindows visits descendants at every depth, and class names are compared without regard
// to case. Returning FALSE stops at the first match; found stays null when nothing matches.
BOOL CALLBACK MatchDescendant(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DescendantSearch*>(param);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (lstrcmpiW(name, search->className) != 0) return TRUE;
    if (search->id != -1 && GetDlgCtrlID(window) != search->id) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindDescendant(HWND parent, const wchar_t* className, int id) {
    DescendantSearch search{className, id, nullptr};
    EnumChildWindows(parent, MatchDescendant, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<std::wstring> ListItemTexts(const Process& process, HWND list, int column) {
    std::vector<std::wstring> texts;
    DWORD_PTR count = 0;
    // A null list or a failed count gives an empty result.
    if (!list || !Send(list, LVM_GETITEMCOUNT, 0, 0, &count)) return texts;
    // One block holds the LVITEMW at offset 0 followed by its text buffer, so pszText can point
    // into the same allocation.
    const SIZE_T textOffset = sizeof(LVITEMW);
    RemoteBlock block(process.id(), textOffset + kTextUnits * sizeof(wchar_t));
    if (!block.ok()) return texts;
    for (DWORD_PTR i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = reinterpret_cast<wchar_t*>(block.at(textOffset));
        item.cchTextMax = kTextUnits;
        // The buffer's first unit is cleared before each request, so an item that copies nothing
        // reads as empty instead of showing the previous item's text.
        const wchar_t none = L'\0';
        DWORD_PTR copied = 0;
        // A failed write or send ends the loop and returns the texts gathered so far.
        if (!block.Write(0, &item, sizeof item) || !block.Write(textOffset, &none, sizeof none) ||
            !Send(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(block.at(0)), &copied))
            break;
        texts.push_back(ReadText(block, textOffset));
    }
    return texts;
}

std::vector<std::wstring> TreeItemPaths(const Process& process, HWND tree) {
    std::vector<std::wstring> paths;
    const SIZE_T textOffset = sizeof(TVITEMW);
    RemoteBlock block(process.id(), textOffset + kTextUnits * sizeof(wchar_t));
    if (!tree || !block.ok()) return paths;
    auto label = [&](HTREEITEM handle) {
        TVITEMW item = {};
        item.mask = TVIF_HANDLE | TVIF_TEXT;
        item.hItem = handle;
        item.pszText = reinterpret_cast<wchar_t*>(block.at(textOffset));
        item.cchTextMax = kTextUnits;
        const wchar_t none = L'\0';
        // When TVM_GETITEMW returns zero, the item is labelled empty and the walk goes on.
        DWORD_PTR ok = 0;
        if (!block.Write(0, &item, sizeof item) || !block.Write(textOffset, &none, sizeof none) ||
            !Send(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.at(0)), &ok) || !ok)
            return std::wstring();
        return ReadText(block, textOffset);
    };
    auto next = [&](HTREEITEM from, WPARAM relation) {
        DWORD_PTR found = 0;
        Send(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from), &found);
        return reinterpret_cast<HTREEITEM>(found);
    };
    // Each sibling's path is recorded before the walk goes into its first child, so parents come
    // before their children; a root Drive with a child Docs yields Drive, then Drive\Docs.
    std::function<void(HTREEITEM, const std::wstring&)> walk = [&](HTREEITEM first, const std::wstring& prefix) {
        // A bound on the items keeps a tree that changes under the walk from looping.
        for (HTREEITEM item = first; item && paths.size() < 10000; item = next(item, TVGN_NEXT)) {
            const std::wstring path = prefix.empty() ? label(item) : prefix + L"\\" + label(item);
            paths.push_back(path);
            walk(next(item, TVGN_CHILD), path);
        }
    };
    // TVGN_ROOT ignores the item argument and starts at the first top-level item.
    walk(next(nullptr, TVGN_ROOT), L"");
    return paths;
}

bool SelectListItem(const Process& process, HWND list, int index) {
    RemoteBlock block(process.id(), sizeof(LVITEMW));
    if (!list || !block.ok()) return false;
    auto setState = [&](int item, UINT state) {
        LVITEMW change = {};
        change.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        change.state = state;
        DWORD_PTR done = 0;
        return block.Write(0, &change, sizeof change) &&
               Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(block.at(0)), &done) &&
               done;
    };
    // Index -1 addresses every item, so selection and focus are cleared everywhere first and the
    // chosen item ends up the only one selected.
    if (!setState(-1, 0)) return false;
    return index == -1 || setState(index, LVIS_SELECTED | LVIS_FOCUSED);
}

bool EditListLabel(HWND list, int index, const std::wstring& text) {
    DWORD_PTR edit = 0;
    // The list returns the handle of its in-place edit control, or zero when editing does not
    // start.
    if (!Send(list, LVM_EDITLABELW, static_cast<WPARAM>(index), 0, &edit) || !edit) return false;
    const HWND editor = reinterpret_cast<HWND>(edit);
    DWORD_PTR done = 0;
    // A local text pointer is fine here because the system marshals WM_SETTEXT across processes.
    // Enter then ends editing and commits the text.
    return SendMessageTimeoutW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                               kSendTimeoutMs, &done) &&
           Send(editor, WM_KEYDOWN, VK_RETURN, 0, &done);
}

bool ClickAt(HWND window, int x, int y) {
    const LPARAM point = MAKELPARAM(x, y);
    // The messages are posted rather than sent, so the call returns before the window handles
    // them; they arrive in the order posted.
    return PostMessageW(window, WM_MOUSEMOVE, 0, point) && PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point) &&
           PostMessageW(window, WM_LBUTTONUP, 0, point);
}

std::wstring StatusPartText(const Process& process, HWND statusBar, int part) {
    RemoteBlock block(process.id(), kTextUnits * sizeof(wchar_t));
    if (!block.ok()) return L"";
    const wchar_t empty = L'\0';
    // The buffer starts empty, so a part with no text reads as empty.
    block.Write(0, &empty, sizeof empty);
    DWORD_PTR length = 0;
    // LOWORD holds the length in characters. A text that would not fit with its terminator gives
    // an empty string rather than a shortened one.
    if (!Send(statusBar, SB_GETTEXTLENGTHW, part, 0, &length) || LOWORD(length) >= kTextUnits) return L"";
    DWORD_PTR ignored = 0;
    if (!Send(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(block.at(0)), &ignored)) return L"";
    return ReadText(block, 0);
}

std::vector<int> HeaderSortArrows(const Process& process, HWND list) {
    std::vector<int> arrows;
    DWORD_PTR header = 0;
    if (!Send(list, LVM_GETHEADER, 0, 0, &header) || !header) return arrows;
    DWORD_PTR count = 0;
    if (!Send(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, &count)) return arrows;
    RemoteBlock block(process.id(), sizeof(HDITEMW));
    if (!block.ok()) return arrows;
    for (int index = 0; index < static_cast<int>(count); ++index) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        DWORD_PTR done = 0;
        // If any header item cannot be read, the whole list is discarded, so the caller never gets
        // arrows for only some of the columns.
        if (!block.Write(0, &item, sizeof item) ||
            !Send(reinterpret_cast<HWND>(header), HDM_GETITEMW, index, reinterpret_cast<LPARAM>(block.at(0)), &done) ||
            !done || !block.Read(0, &item, sizeof item))
            return {};
        // HDF_SORTUP is tested first, so a column with both flags reports 1.
        arrows.push_back(item.fmt & HDF_SORTUP ? 1 : item.fmt & HDF_SORTDOWN ? 2 : 0);
    }
    return arrows;
}

}  // namespace ui
