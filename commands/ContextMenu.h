// The list's context menu: built afresh for the focused item at each right
// click; the choice runs through the command table.
#pragma once
#include <string>
#include <vector>

#include <windows.h>

// Builds the list's context menu for its focused item, runs it and carries
// out the choice. It stands at the pointer, or at `at` (screen coordinates)
// when opened from the keyboard.
void ShowListContextMenu(const POINT* at = nullptr);
// The same for the folder tree's selected folder; the choice acts on that
// folder, with the focus in the tree.
void ShowTreeContextMenu(const POINT* at = nullptr);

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

struct TreeMenuFacts {
    // The drive's root can be neither renamed nor deleted.
    bool isRoot = false;
    bool clipboardHasFiles = false;
};
std::vector<ContextMenuEntry> TreeContextMenuEntries(const TreeMenuFacts& facts);
