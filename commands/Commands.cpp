/*
 * Maps command codes and main-menu identifiers onto the explorer's actions. RunCommand drops the
 * call while another command is busy. Otherwise it holds a "Processing Command" busy state for its
 * whole run, syncs the current folder and switches on the code. DispatchMenuCommand routes
 * WM_COMMAND identifiers: most go through RunCommand, while decrypt, create-folder and refresh
 * build their own busy state. The dialogs and select-all run without any busy check.
 */
#include "commands/Commands.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/DriveInitDialog.h"
#include "app/SingleInstance.h"
#include "commands/CommandEntryPoints.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainWindow.h"
#include "explorer/DirTree.h"
#include "commands/EncryptCommand.h"
#include "res/resource.h"
#include "dialogs/ChangePasswordDialog.h"
#include "dialogs/OptionsDialog.h"

namespace {

// The busy text shared by RunCommand and by the menu variants that set up their own busy state.
constexpr char16_t kProcessingCommand[] = u"Processing Command";

// Both focus helpers do nothing while the control's window handle is still null.
void FocusList() {
    if (g_fileList.hwnd()) SetFocus(g_fileList.hwnd());
}

void FocusTree() {
    if (g_dirTree.hwnd()) SetFocus(g_dirTree.hwnd());
}

// Erases and repaints the tree at once, so a new folder shows there without waiting for a later
// paint.
void RedrawTree() {
    HWND tree = g_dirTree.hwnd();
    if (!tree) return;
    InvalidateRect(tree, nullptr, TRUE);
    UpdateWindow(tree);
}

// Syncs again after the focus moves to the tree, because a caller's earlier sync ran before the
// move. The list is then re-read and the tree repainted, so the new folder appears in both views.
void CreateFolderAndShow() {
    FocusTree();
    SyncCurrentFolder();
    CreateNewFolder();
    g_fileList.RefreshList(true);
    RedrawTree();
}

// Unknown codes reach the default case and do nothing, so a caller gets only the busy state and
// the sync.
void RunCommandCode(int code) {
    switch (code) {
    case command::kEncrypt:
        EncryptCommand();
        break;
    case command::kDecrypt:
        // Focusing the list first matters: DecryptCommand decrypts the whole current folder when
        // the focus is in the tree.
        FocusList();
        DecryptSelection();
        break;
    case command::kCreateFolder:
        CreateFolderAndShow();
        break;
    case command::kOpen:
        OpenSelection();
        break;
    case command::kRefreshFromMenu:
    case command::kRefresh:
        // The list is re-read by the timer once this command has ended.
        StartMainTimer(kTimerListRefresh, kListRefreshDelayMs);
        break;
    case command::kDelete:
        DeleteSelection();
        break;
    case command::kOpenWith:
        OpenSelectionWith();
        break;
    case command::kDecryptTo:
        FocusList();
        DecryptSelectionTo();
        break;
    case command::kRename:
        RenameFocused();
        break;
    default:
        break;
    }
}

// The menu commands that run their own busy state instead of RunCommand's.
void RunMenuDecrypt() {
    if (IsCommandBusy()) return;
    BusyScope busy(true, kProcessingCommand);
    SyncCurrentFolder();
    FocusList();
    DecryptSelection();
}

void RunMenuCreateFolder() {
    if (IsCommandBusy()) return;
    BusyScope busy(true, kProcessingCommand);
    SyncCurrentFolder();
    CreateFolderAndShow();
}

void RunMenuRefresh() {
    if (IsCommandBusy()) return;
    BusyScope busy(true, kProcessingCommand);
    SyncCurrentFolder();
    StartMainTimer(kTimerListRefresh, kListRefreshDelayMs);
}

// The About dialog is owned by whichever window received the command.
void RunAbout(HWND window) {
    CAboutDialog about;
    about.Run(window);
}

void RunOptions(HWND window) {
    COptionsDialog options;
    options.Run(window);
    // Changed options (the Attributes column) show after the list is re-read.
    StartMainTimer(kTimerListRefresh, kListRefreshDelayMs);
}

// This dialog and Initialize Drive are owned by the desktop window, not by the main window.
void RunChangePassword() {
    CChangePasswordDialog change;
    change.Run(GetDesktopWindow());
}

void RunInitializeDrive() {
    // A copy started from the new drive must pass the single-instance check.
    CloseSingleInstance();
    RunDriveInitDialog(GetDesktopWindow());
}

void RunExit(HWND window) {
    // Destroying the windows under a running command would pull them from under it.
    if (IsCommandBusy()) return;
    DestroyWindow(window);
}

}  // namespace

// The BusyScope is released when this returns, including for codes that did nothing.
void RunCommand(int code) {
    if (IsCommandBusy()) return;
    BusyScope busy(true, kProcessingCommand);
    SyncCurrentFolder();
    RunCommandCode(code);
}

// Returns true for every listed identifier, even when the command is dropped because another is
// busy, so the caller never passes these identifiers on.
bool DispatchMenuCommand(HWND window, int id) {
    switch (id) {
    case IDM_HELP_ABOUT: RunAbout(window); return true;
    case IDM_FILE_EXIT: RunExit(window); return true;
    case IDM_FILE_ENCRYPT: RunCommand(command::kEncrypt); return true;
    case IDM_FILE_DECRYPT: RunMenuDecrypt(); return true;
    case IDM_FILE_OPEN: RunCommand(command::kOpen); return true;
    case IDM_TOOLS_INIT_DRIVE: RunInitializeDrive(); return true;
    case IDM_FILE_CREATE_FOLDER: RunMenuCreateFolder(); return true;
    case IDM_FILE_RENAME: RunCommand(command::kRename); return true;
    case IDM_FILE_DELETE: RunCommand(command::kDelete); return true;
    case IDM_FILE_REFRESH: RunMenuRefresh(); return true;
    case IDM_TOOLS_CHANGE_PASSWORD: RunChangePassword(); return true;
    case IDM_SELECT_ALL: g_fileList.SelectAllItems(); return true;
    case IDM_TOOLS_OPTIONS: RunOptions(window); return true;
    default: return false;
    }
}
