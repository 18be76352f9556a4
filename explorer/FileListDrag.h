// Moving items by dragging them inside the explorer window, and copying
// files dropped from the system shell onto the tree or the list. The main
// window holds the mouse capture for the whole of a drag.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

// LVN_BEGINDRAG: a drag of the selected list items out of the current folder.
void StartListDrag(const NMLISTVIEW* notification);
// TVN_BEGINDRAGW: a drag of one tree folder.
void StartTreeDrag(const NMTREEVIEWW* notification);

void BeginListDrag(const NMLISTVIEW* notification);
// Highlights the list folder under `screenPoint` as the drop target; files are none.
void ListDragMove(POINT screenPoint);
void ClearListDropHighlight();
// Ends a list drag without moving anything.
void EndListDrag();
// Moves the dragged items into the folder they were released over, or
// cancels the drag when there is none.
void DropDraggedItems(POINT screenPoint);

// The main window's mouse messages during a drag (never while a command
// runs); false when no drag is in progress.
bool DragMouseMove(WPARAM keys, POINT screenPoint);
bool DragButtonUp(POINT screenPoint);

// WM_DROPFILES of the tree or the list: copies each dropped file, as it is,
// into the folder it was dropped on. The caller releases `drop`.
void DropShellFiles(HWND window, HDROP drop);
