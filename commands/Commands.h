// The command dispatcher shared by the toolbar, the menus and the list's
// context menu.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace command {
constexpr int kEncrypt = 0;
constexpr int kDecrypt = 1;
constexpr int kCreateFolder = 2;
constexpr int kOpen = 3;
constexpr int kRefreshFromMenu = 4;
constexpr int kDelete = 5;
constexpr int kRefresh = 6;
constexpr int kOpenWith = 7;
constexpr int kDecryptTo = 8;
constexpr int kRename = 32786;
}  // namespace command

// Runs one command inside a busy state; dropped while another command runs.
// Unknown codes do nothing beyond the busy state.
void RunCommand(int code);

// The main window's WM_COMMAND; false for identifiers it does not handle.
bool DispatchMenuCommand(HWND window, int id);

// Builds the list's context menu for its focused item, runs it and carries
// out the choice.
void ShowListContextMenu();

// What the list's context menu offers for opening with another program.
enum class OpenWithOffer {
    kNothing,        // a folder without a program, or a program file that runs itself
    kChooseProgram,  // only the system's program chooser
    kProgram,        // the associated program, and the chooser beside it
};
// `executable` is what the association database names for the extension
// (empty when none).
OpenWithOffer ChooseOpenWithOffer(const std::u16string& executable, bool isFolder);

struct ContextMenuFacts {
    bool hasFocusedItem = false;
    bool clipboardHasFiles = false;
    bool focusedIsContainer = false;
    int selectedCount = 0;
    OpenWithOffer openWith = OpenWithOffer::kNothing;
    std::u16string programName;
};

// One line of the context menu; id 0 is a separator.
struct ContextMenuEntry {
    int id;
    std::u16string text;
    bool inOpenWithSubmenu;
};
std::vector<ContextMenuEntry> ContextMenuEntries(const ContextMenuFacts& facts);
