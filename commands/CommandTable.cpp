#include "commands/CommandTable.h"

#include <windows.h>

#include "commands/ClipboardCommands.h"
#include "commands/ContextMenu.h"
#include "commands/DecryptCommand.h"
#include "commands/DeleteCommand.h"
#include "commands/EncryptCommand.h"
#include "commands/ExplorerView.h"
#include "commands/OpenCommand.h"
#include "commands/RenameCommand.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ChangePasswordDialog.h"
#include "dialogs/DriveInitDialog.h"
#include "dialogs/OptionsDialog.h"
#include "res/resource.h"

namespace {

constexpr char16_t kProcessingCommand[] = u"Processing Command";
constexpr unsigned kListRefreshDelayMs = 200;

void (*s_beforeDriveInit)() = nullptr;

void Encrypt(HWND) { EncryptCommand(); }

void Decrypt(HWND) {
    Explorer().focusList();
    DecryptSelection();
}

void DecryptTo(HWND) {
    Explorer().focusList();
    DecryptSelectionTo();
}

void DecryptDirectly(HWND) { DecryptSelection(); }
void Open(HWND) { OpenSelection(); }
void OpenWith(HWND) { OpenSelectionWith(); }
void Delete(HWND) { DeleteCommand(); }
void Rename(HWND) { RenameFocused(); }
void RenameFocusedRow(HWND) { EditFocusedItemLabel(); }
void Cut(HWND) { CutSelection(); }
void Copy(HWND) { CopySelection(); }
void Paste(HWND) { PasteFiles(); }

void CreateFolderAndShow(HWND) {
    ExplorerView& explorer = Explorer();
    explorer.focusTree();
    explorer.syncCurrentFolder();
    CreateNewFolder();
    explorer.refreshList(true);
    explorer.redrawTree();
}

// The new folder's row is put into label editing once the busy state is over:
// an editor started in the disabled window could not take the focus, and
// the user's typing would go to the list instead.
void CreateFolderAndRename(HWND) {
    ExplorerView& explorer = Explorer();
    platform::Path made;
    {
        BusyScope busy(true, kProcessingCommand);
        explorer.syncCurrentFolder();
        made = CreateNewFolder();
        explorer.refreshList(true);
        explorer.redrawTree();
    }
    if (!made.empty()) explorer.editRowLabel(explorer.findRow(made));
}

// The list is re-read by the timer once this command has ended; the tree is
// brought up to date too, since other programs may have changed the drive's
// folders.
void RefreshSoon(HWND) {
    Explorer().refreshSoon(kListRefreshDelayMs);
    Explorer().rescanTree();
}

void RefreshDirectory(HWND) {
    ExplorerView& explorer = Explorer();
    explorer.syncCurrentFolder();
    explorer.refreshList(true);
    RunCommand(command::kRefreshFromMenu);
}

// Only the list's rows can be selected together: in the tree it does nothing.
void SelectAll(HWND) {
    if (!Explorer().focusInTree()) Explorer().selectAll();
}

// Enter: the list's selection opens; the tree's folder opens in the list.
void OpenFocused(HWND) {
    if (Explorer().focusInTree())
        Explorer().focusList();
    else
        RunCommand(command::kOpen);
}

void OpenInList(HWND) { Explorer().focusList(); }
void ShowParentFolder(HWND) { Explorer().showParentFolder(); }

// With two panes, forward and back both lead to the other one.
void FocusOtherPane(HWND) {
    if (Explorer().focusInTree())
        Explorer().focusList();
    else
        Explorer().focusTree();
}

void ShowFocusedPanesMenu(HWND) {
    const bool tree = Explorer().focusInTree();
    const POINT at = Explorer().contextMenuPoint(tree);
    if (tree)
        ShowTreeContextMenu(&at);
    else
        ShowListContextMenu(&at);
}

void EncryptTreeFolder(HWND) {
    platform::Path folder = Explorer().currentFolder();
    if (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
    EncryptPaths({folder});
}

void DecryptTreeFolder(HWND) { DecryptFolder(Explorer().currentFolder()); }
// F2 and the tree's Rename: with the focus in the tree it is the tree's
// folder the user means, whatever rows stay selected in the list.
void RenameInFocusedPane(HWND) {
    if (Explorer().focusInTree())
        Explorer().editTreeFolderLabel();
    else
        RenameFocused();
}

void ShowAbout(HWND window) {
    CAboutDialog about;
    about.Run(window);
}

void ShowOptions(HWND window) {
    COptionsDialog options;
    options.Run(window);
    // Changed options (the Attributes column) show after the list is re-read.
    Explorer().refreshSoon(kListRefreshDelayMs);
}

void ChangePassword(HWND) {
    CChangePasswordDialog change;
    change.Run(GetDesktopWindow());
}

void InitializeDrive(HWND) {
    if (s_beforeDriveInit) s_beforeDriveInit();
    RunDriveInitDialog(GetDesktopWindow());
}

// Destroying the windows under a running command would pull them from under
// it: the busy policy keeps Exit away meanwhile.
void Exit(HWND window) { DestroyWindow(window); }

using command::kNoCode;
constexpr BusyPolicy kCommand = BusyPolicy::kCommand;
constexpr BusyPolicy kAlways = BusyPolicy::kAlways;
constexpr BusyPolicy kNotWhileBusy = BusyPolicy::kNotWhileBusy;

// The toolbar shows the records with a picture, in this order.
const std::vector<CommandRecord> kCommands = {
    // code                     menu id                     context ids                              toolbar busy policy
    // handler
    {command::kCreateFolder, IDM_FILE_CREATE_FOLDER, {0, 0}, IDB_TB_CREATE, kCommand, &CreateFolderAndShow},
    {command::kEncrypt, IDM_FILE_ENCRYPT, {IDM_CTX_ENCRYPT, 0}, IDB_TB_ENCRYPT, kCommand, &Encrypt},
    {command::kDecrypt, IDM_FILE_DECRYPT, {0, 0}, IDB_TB_DECRYPT, kCommand, &Decrypt},
    {command::kDecryptTo, 0, {IDM_CTX_DECRYPT_TO, 0}, IDB_TB_DECRYPT_TO, kCommand, &DecryptTo},
    {command::kOpen, IDM_FILE_OPEN, {IDM_CTX_RUN, IDM_CTX_ASSOCIATED}, IDB_TB_OPEN, kCommand, &Open},
    // The tree's Delete runs with the focus in the tree, which makes it delete the folder.
    {command::kDelete, IDM_FILE_DELETE, {IDM_CTX_DELETE, IDM_CTX_FOLDER_DELETE}, IDB_TB_DELETE, kCommand, &Delete},
    {command::kRefresh, IDM_FILE_REFRESH, {0, 0}, IDB_TB_REFRESH, kCommand, &RefreshSoon},
    {command::kRefreshFromMenu, 0, {0, 0}, 0, kCommand, &RefreshSoon},
    {command::kOpenWith, 0, {IDM_CTX_OPEN_WITH, 0}, 0, kCommand, &OpenWith},
    {command::kRename, IDM_FILE_RENAME, {0, 0}, 0, kCommand, &Rename},
    // The context menu's own: Decrypt runs its command's checks without a busy state.
    {kNoCode, 0, {IDM_CTX_DECRYPT, 0}, 0, kAlways, &DecryptDirectly},
    {kNoCode, 0, {IDM_CTX_RENAME, 0}, 0, kAlways, &RenameFocusedRow},
    {kNoCode, 0, {IDM_CTX_REFRESH, 0}, 0, kAlways, &RefreshDirectory},
    // The clipboard's, also from the Edit menu and its keys.
    {kNoCode, IDM_EDIT_CUT, {IDM_CTX_CUT, 0}, 0, kNotWhileBusy, &Cut},
    {kNoCode, IDM_EDIT_COPY, {IDM_CTX_COPY, 0}, 0, kNotWhileBusy, &Copy},
    {kNoCode, IDM_EDIT_PASTE, {IDM_CTX_PASTE, 0}, 0, kNotWhileBusy, &Paste},
    // The tree's context menu, on the tree's folder.
    {kNoCode, 0, {IDM_CTX_OPEN_IN_LIST, 0}, 0, kAlways, &OpenInList},
    {kNoCode, 0, {IDM_CTX_FOLDER_ENCRYPT, 0}, 0, kCommand, &EncryptTreeFolder},
    {kNoCode, 0, {IDM_CTX_FOLDER_DECRYPT, IDM_CTX_FOLDER_DECRYPT_TO}, 0, kCommand, &DecryptTreeFolder},
    {kNoCode, IDM_KEY_RENAME, {IDM_CTX_FOLDER_RENAME, 0}, 0, kCommand, &RenameInFocusedPane},
    {kNoCode, IDM_KEY_NEW_FOLDER, {IDM_CTX_NEW_FOLDER, 0}, 0, kNotWhileBusy, &CreateFolderAndRename},
    // Keys of their own, acting on the pane that has the focus.
    {kNoCode, IDM_KEY_OPEN, {0, 0}, 0, kAlways, &OpenFocused},
    {kNoCode, IDM_KEY_PARENT_FOLDER, {0, 0}, 0, kNotWhileBusy, &ShowParentFolder},
    {kNoCode, IDM_KEY_NEXT_PANE, {0, 0}, 0, kAlways, &FocusOtherPane},
    {kNoCode, IDM_KEY_CONTEXT_MENU, {0, 0}, 0, kNotWhileBusy, &ShowFocusedPanesMenu},
    // The main menu's own.
    {kNoCode, IDM_HELP_ABOUT, {0, 0}, 0, kAlways, &ShowAbout},
    {kNoCode, IDM_FILE_EXIT, {0, 0}, 0, kNotWhileBusy, &Exit},
    {kNoCode, IDM_TOOLS_INIT_DRIVE, {0, 0}, 0, kAlways, &InitializeDrive},
    {kNoCode, IDM_TOOLS_CHANGE_PASSWORD, {0, 0}, 0, kAlways, &ChangePassword},
    {kNoCode, IDM_SELECT_ALL, {0, 0}, 0, kAlways, &SelectAll},
    {kNoCode, IDM_TOOLS_OPTIONS, {0, 0}, 0, kAlways, &ShowOptions},
};

template <typename Matches>
const CommandRecord* Find(Matches matches) {
    for (const CommandRecord& record : kCommands) {
        if (matches(record)) return &record;
    }
    return nullptr;
}

}  // namespace

const std::vector<CommandRecord>& CommandTable() { return kCommands; }

void SetBeforeDriveInit(void (*before)()) { s_beforeDriveInit = before; }

const CommandRecord* CommandForCode(int code) {
    if (code == kNoCode) return nullptr;
    return Find([code](const CommandRecord& record) { return record.code == code; });
}

const CommandRecord* CommandForMenu(int menuId) {
    if (menuId == 0) return nullptr;
    return Find([menuId](const CommandRecord& record) { return record.menuId == menuId; });
}

const CommandRecord* CommandForContextChoice(int contextId) {
    if (contextId == 0) return nullptr;
    return Find([contextId](const CommandRecord& record) {
        return record.contextIds[0] == contextId || record.contextIds[1] == contextId;
    });
}

void RunCommandRecord(const CommandRecord& record, HWND window) {
    ExplorerView& explorer = Explorer();
    switch (record.busy) {
    case BusyPolicy::kCommand: {
        if (explorer.busy()) return;
        BusyScope busy(true, kProcessingCommand);
        explorer.syncCurrentFolder();
        record.handler(window);
        break;
    }
    case BusyPolicy::kNotWhileBusy:
        if (explorer.busy()) return;
        record.handler(window);
        break;
    case BusyPolicy::kAlways: record.handler(window); break;
    }
}

void RunCommand(int code) {
    if (const CommandRecord* record = CommandForCode(code)) {
        RunCommandRecord(*record, Explorer().mainWindow());
        return;
    }
    ExplorerView& explorer = Explorer();
    if (explorer.busy()) return;
    BusyScope busy(true, kProcessingCommand);
    explorer.syncCurrentFolder();
}

bool RunMenuCommand(HWND window, int menuId) {
    const CommandRecord* record = CommandForMenu(menuId);
    if (!record) return false;
    RunCommandRecord(*record, window);
    return true;
}

void RunContextChoice(int contextId) {
    if (const CommandRecord* record = CommandForContextChoice(contextId))
        RunCommandRecord(*record, Explorer().mainWindow());
}
