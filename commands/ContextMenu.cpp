/*
 * Builds the list's and the tree's context menus and carries out the choice. For the list,
 * ReadFacts gathers the clipboard state, the selection count and the focused row, and asks the
 * shell's association database what opens it. ContextMenuEntries turns these facts into plain
 * entries, BuildMenu turns the entries into an HMENU with an "Open With..." submenu, and TrackMenu
 * shows it and returns the chosen identifier. RunContextChoice then runs that identifier. The tree
 * menu follows the same path with TreeMenuFacts.
 */
#include "commands/ContextMenu.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "commands/CommandTable.h"
#include "commands/ExplorerView.h"
#include "engine/Container.h"
#include "platform/Capacities.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "win/Win32Handles.h"

namespace {

constexpr size_t kItemTextUnits = capacity::kLongPathUnits;
constexpr DWORD kExecutableUnits = capacity::kLongPathUnits;
// ProgramName cuts descriptions to kProgramNameUnits - 1, that is 299 units.
constexpr int kProgramNameUnits = 300;
// ASSOCF_NOFIXUPS and ASSOCSTR_EXECUTABLE of the shell's association API.
constexpr DWORD kAssocNoFixups = 0x100;
constexpr int kAssocExecutable = 2;

void Add(std::vector<ContextMenuEntry>* entries, int id, const std::u16string& text, bool inSubmenu = false) {
    entries->push_back({id, text, inSubmenu});
}

void AddSeparator(std::vector<ContextMenuEntry>* entries, bool inSubmenu = false) {
    entries->push_back({0, u"", inSubmenu});
}

// With kChooseProgram, a single top-level chooser line is followed by a separator. With kProgram,
// the submenu holds the program, a separator and the chooser, and a top-level separator follows.
// Both offers use IDM_CTX_OPEN_WITH for the chooser.
void AddOpenWith(const ContextMenuFacts& facts, std::vector<ContextMenuEntry>* entries) {
    switch (facts.openWith) {
    case OpenWithOffer::kChooseProgram:
        Add(entries, IDM_CTX_OPEN_WITH, u"Open With...");
        AddSeparator(entries);
        break;
    case OpenWithOffer::kProgram:
        Add(entries, IDM_CTX_ASSOCIATED, facts.programName, true);
        AddSeparator(entries, true);
        Add(entries, IDM_CTX_OPEN_WITH, u"Choose Program...", true);
        AddSeparator(entries);
        break;
    case OpenWithOffer::kNothing: break;
    }
}

// ---------------------------------------------------------- the system --

std::u16string ExtensionOf(const std::u16string& name) {
    // A dot before the last slash belongs to a folder name. So "C:\a.b\file" gives an empty
    // extension, while "doc.txt" gives ".txt", dot included.
    const size_t dot = name.find_last_of(u'.');
    const size_t slash = name.find_last_of(u"\\/");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return name.substr(dot);
}

// The shell's association API lives in shlwapi, which the program does not link.
std::u16string AssociatedExecutable(const std::u16string& extension) {
    using AssocQuery = HRESULT(WINAPI*)(DWORD, int, LPCWSTR, LPCWSTR, LPWSTR, DWORD*);
    // Loaded on each call. A missing library or entry point yields an empty string, which the
    // caller reads as "no program".
    const LibraryHandle shlwapi = LoadSystemLibrary(L"shlwapi.dll");
    if (!shlwapi) return {};
    auto query =
        reinterpret_cast<AssocQuery>(reinterpret_cast<void*>(GetProcAddress(shlwapi.get(), "AssocQueryStringW")));
    wchar_t buffer[kExecutableUnits] = {};
    DWORD size = kExecutableUnits;
    const bool found =
        query && !extension.empty() &&
        SUCCEEDED(query(kAssocNoFixups, kAssocExecutable, platform::W(extension), nullptr, buffer, &size));
    return found ? std::u16string(reinterpret_cast<const char16_t*>(buffer)) : std::u16string();
}

// Reads the file's version resource. A size of 0 means there is none. Each Translation entry is
// two WORDs, so 8 bytes of translations give two tries. Each try formats its language and code
// page as four hex digits, and the first non-empty FileDescription wins.
std::u16string FileDescription(const std::u16string& executable) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(platform::W(executable), &ignored);
    if (size == 0) return {};
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(platform::W(executable), 0, size, data.data())) return {};
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &bytes))
        return {};
    for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
        wchar_t path[64] = {};
        swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", translations[i].language,
                 translations[i].codePage);
        wchar_t* text = nullptr;
        UINT length = 0;
        if (VerQueryValueW(data.data(), path, reinterpret_cast<void**>(&text), &length) && text && length > 0)
            return reinterpret_cast<const char16_t*>(text);
    }
    return {};
}

// Prefers the version description. Otherwise it takes the shell's display name with its extension
// cut off, so "notepad.exe" gives "notepad". The zeroed SHFILEINFOW yields an empty name when
// SHGetFileInfoW fills nothing.
std::u16string ProgramName(const std::u16string& executable) {
    std::u16string name = FileDescription(executable);
    if (!name.empty()) return name.substr(0, kProgramNameUnits - 1);
    SHFILEINFOW info{};
    SHGetFileInfoW(platform::W(executable), 0, &info, sizeof info, SHGFI_DISPLAYNAME);
    name = reinterpret_cast<const char16_t*>(info.szDisplayName);
    const std::u16string extension = ExtensionOf(name);
    return name.substr(0, name.size() - extension.size());
}

// `name` is the container's stored name, or else the file's path: its
// extension picks the program.
void ReadOpenWithFacts(const std::u16string& name, bool isFolder, ContextMenuFacts* facts) {
    // The program name is looked up only for kProgram, the one offer that shows it.
    const std::u16string executable = AssociatedExecutable(ExtensionOf(name));
    facts->openWith = ChooseOpenWithOffer(executable, isFolder);
    if (facts->openWith == OpenWithOffer::kProgram) facts->programName = ProgramName(executable);
}

// A negative focused row means no focused item, and only the clipboard state and the selection
// count are filled in. Without a row record, the item counts as neither a container nor a folder.
// Open-with facts are read only when exactly one item is selected, and they use the focused row's
// name.
ContextMenuFacts ReadFacts(const ExplorerView& explorer, int focused) {
    ContextMenuFacts facts;
    facts.hasFocusedItem = focused >= 0;
    facts.clipboardHasFiles = IsClipboardFormatAvailable(CF_HDROP) != FALSE;
    facts.selectedCount = explorer.selectedCount();
    if (!facts.hasFocusedItem) return facts;
    ListEntry entry;
    const bool hasRecord = explorer.rowEntry(focused, &entry);
    std::u16string storedName;
    facts.focusedIsContainer = hasRecord && ProbeContainer(entry.path, &storedName, kItemTextUnits);
    if (facts.selectedCount == 1)
        ReadOpenWithFacts(facts.focusedIsContainer ? storedName : entry.path, hasRecord && entry.isFolder, &facts);
    return facts;
}

// The submenu is created at the first submenu entry and appended at that point, so it stands where
// its first entry falls. As a popup of the parent, it is destroyed along with it by DestroyMenu.
HMENU BuildMenu(const std::vector<ContextMenuEntry>& entries) {
    HMENU menu = CreatePopupMenu();
    HMENU submenu = nullptr;
    for (const ContextMenuEntry& entry : entries) {
        if (entry.inOpenWithSubmenu && !submenu) {
            submenu = CreatePopupMenu();
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), L"Open With...");
        }
        HMENU target = entry.inOpenWithSubmenu ? submenu : menu;
        if (entry.id == 0)
            AppendMenuW(target, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(target, MF_STRING, static_cast<UINT_PTR>(entry.id), platform::W(entry.text));
    }
    return menu;
}

}  // namespace

// An empty executable gives a folder nothing and a file the chooser. "%1" marks a file that runs
// itself.
OpenWithOffer ChooseOpenWithOffer(const std::u16string& executable, bool isFolder) {
    if (executable.empty()) return isFolder ? OpenWithOffer::kNothing : OpenWithOffer::kChooseProgram;
    if (executable == u"%1") return OpenWithOffer::kNothing;
    return OpenWithOffer::kProgram;
}

// Refresh always comes first. For a focused container with one selection and a known program, the
// order is Refresh, separator, Decrypt, Decrypt to, Run or open, separator, the Open With submenu,
// separator, Cut, Copy, Paste when files are on the clipboard, separator, Rename, Delete.
std::vector<ContextMenuEntry> ContextMenuEntries(const ContextMenuFacts& facts) {
    std::vector<ContextMenuEntry> entries;
    Add(&entries, IDM_CTX_REFRESH, u"Refresh Directory");
    if (!facts.hasFocusedItem) {
        if (facts.clipboardHasFiles) {
            AddSeparator(&entries);
            Add(&entries, IDM_CTX_PASTE, u"Paste");
        }
        return entries;
    }
    AddSeparator(&entries);
    if (facts.focusedIsContainer) {
        Add(&entries, IDM_CTX_DECRYPT, u"Decrypt");
        Add(&entries, IDM_CTX_DECRYPT_TO, u"Decrypt to ...");
        Add(&entries, IDM_CTX_RUN, u"Run or open");
    } else {
        Add(&entries, IDM_CTX_ENCRYPT, u"Encrypt");
    }
    AddSeparator(&entries);
    if (facts.selectedCount == 1) AddOpenWith(facts, &entries);
    Add(&entries, IDM_CTX_CUT, u"Cut");
    Add(&entries, IDM_CTX_COPY, u"Copy");
    if (facts.clipboardHasFiles) Add(&entries, IDM_CTX_PASTE, u"Paste");
    AddSeparator(&entries);
    Add(&entries, IDM_CTX_RENAME, u"Rename");
    Add(&entries, IDM_CTX_DELETE, u"Delete");
    return entries;
}

// For the root, the final separator, Rename and Delete are all left out.
std::vector<ContextMenuEntry> TreeContextMenuEntries(const TreeMenuFacts& facts) {
    std::vector<ContextMenuEntry> entries;
    Add(&entries, IDM_CTX_OPEN_IN_LIST, u"Open in the list");
    AddSeparator(&entries);
    Add(&entries, IDM_CTX_FOLDER_ENCRYPT, u"Encrypt");
    Add(&entries, IDM_CTX_FOLDER_DECRYPT, u"Decrypt");
    Add(&entries, IDM_CTX_FOLDER_DECRYPT_TO, u"Decrypt to ...");
    AddSeparator(&entries);
    Add(&entries, IDM_CTX_NEW_FOLDER, u"New Folder");
    if (facts.clipboardHasFiles) Add(&entries, IDM_CTX_PASTE, u"Paste");
    if (!facts.isRoot) {
        AddSeparator(&entries);
        Add(&entries, IDM_CTX_FOLDER_RENAME, u"Rename");
        Add(&entries, IDM_CTX_FOLDER_DELETE, u"Delete");
    }
    return entries;
}

namespace {

// TPM_RETURNCMD makes TrackPopupMenu return the chosen identifier instead of posting WM_COMMAND,
// and 0 when the menu is dismissed. Without `at`, the menu opens at the cursor.
int TrackMenu(const std::vector<ContextMenuEntry>& entries, HWND owner, const POINT* at) {
    POINT where{};
    if (at)
        where = *at;
    else
        GetCursorPos(&where);
    HMENU menu = BuildMenu(entries);
    const int choice =
        static_cast<int>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, where.x, where.y, 0, owner, nullptr));
    DestroyMenu(menu);
    return choice;
}

}  // namespace

void ShowListContextMenu(const POINT* at) {
    const ExplorerView& explorer = Explorer();
    HWND list = explorer.listWindow();
    if (!list) return;
    const int focused = explorer.focusedRow();
    // A dismissed menu passes 0 here, which RunContextChoice ignores.
    RunContextChoice(TrackMenu(ContextMenuEntries(ReadFacts(explorer, focused)), list, at));
}

void ShowTreeContextMenu(const POINT* at) {
    ExplorerView& explorer = Explorer();
    HWND tree = explorer.treeWindow();
    if (!tree) return;
    TreeMenuFacts facts;
    facts.isRoot = !explorer.selectedFolderHasParent();
    facts.clipboardHasFiles = IsClipboardFormatAvailable(CF_HDROP) != FALSE;
    const int choice = TrackMenu(TreeContextMenuEntries(facts), tree, at);
    // Checked before the focus moves, so dismissing the menu leaves the focus where it was.
    if (choice == 0) return;
    // The commands act on the tree's folder while the focus is in the tree.
    explorer.focusTree();
    RunContextChoice(choice);
}
