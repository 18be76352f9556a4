// Reading the explorer's common controls in another process: their items
// hold text the control only copies into memory of the process that asks,
// so the request and its buffer are placed inside the program under test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/ui/Process.h"

namespace ui {

// The first descendant of `parent` with this class (and id, when not -1).
HWND FindDescendant(HWND parent, const wchar_t* className, int id = -1);

// The texts of column `column` of every item of a list view, in list order.
std::vector<std::wstring> ListItemTexts(const Process& process, HWND list, int column = 0);

// Every item of a tree view as its labels from the root joined by '\',
// depth first; only items the tree holds (not yet expanded ones are absent).
std::vector<std::wstring> TreeItemPaths(const Process& process, HWND tree);

// Makes item `index` the only selected item of a list view, focused, as a
// click on it does; -1 clears the selection.
bool SelectListItem(const Process& process, HWND list, int index);
// Edits the label of item `index` as a person does: starts the in-place
// editor, types `text` and presses Enter.
bool EditListLabel(HWND list, int index, const std::wstring& text);
// A left click at client point (x, y) of `window`, posted as the mouse
// messages a person's click produces.
bool ClickAt(HWND window, int x, int y);

// The text of part `part` of a status bar.
std::wstring StatusPartText(const Process& process, HWND statusBar, int part);

// The sort arrow of each column of a list view's header: 0 none, 1 up
// (ascending), 2 down (descending). Empty when the header cannot be read.
std::vector<int> HeaderSortArrows(const Process& process, HWND list);

}  // namespace ui
