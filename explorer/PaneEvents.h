// What the file list and the folder tree report to their owner, the main
// window, instead of starting drags, drops and renames themselves: the
// panes stay below everything that works across both of them.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "platform/FileSystem.h"

class PaneEvents {
public:
    virtual ~PaneEvents() = default;
    // WM_DROPFILES of the tree or the list; the pane releases `drop` afterwards.
    virtual void filesDropped(HWND pane, HDROP drop) = 0;
    // LVN_BEGINDRAG of the list.
    virtual void listDragStarted(const NMLISTVIEW* notification) = 0;
    // The left button came up over the list while its drag was in progress.
    virtual void listDragReleased() = 0;
    // TVN_BEGINDRAGW of the tree.
    virtual void treeDragStarted(const NMTREEVIEWW* notification) = 0;
    // The end of a label edit in the tree; `newText` is null when it was cancelled.
    virtual void treeFolderRenamed(const platform::Path& folder, const wchar_t* newText) = 0;
};
