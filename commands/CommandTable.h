// The explorer's commands, one record each: the toolbar, the main menu and
// its accelerators, the list's context menu and the Delete key all start
// them from here, so that one command behaves the same from every door.
#pragma once
#include <windows.h>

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
// A record without a code is reached only through its menu identifiers.
constexpr int kNoCode = -1;
}  // namespace command

enum class BusyPolicy {
    // Dropped while another command runs; otherwise runs inside a
    // "Processing Command" busy state, after the current folder is synced.
    kCommand,
    // Dropped while another command runs, without a busy state of its own.
    kNotWhileBusy,
    // Runs whenever it is chosen; the handler does its own checking.
    kAlways,
};

struct CommandRecord {
    int code;
    // The main menu's (and its accelerators') identifier, 0 for none.
    int menuId;
    // The list's context-menu identifiers, 0 for none.
    int contextIds[2];
    // The toolbar button's picture, 0 for none; buttons stand in table order.
    int toolbarBitmap;
    BusyPolicy busy;
    // Gets the window the command was chosen in: the main window, or for a
    // main-menu command whichever window of the main class received it.
    void (*handler)(HWND window);
};

const std::vector<CommandRecord>& CommandTable();

// What Initialize Drive runs before and after its dialog. Start-up hands over
// its single-instance lock: released, so that a copy started from the new
// drive passes the check, and held again when the dialog closes.
void SetAroundDriveInit(void (*before)(), void (*after)());

// Each null when nothing answers to the identifier.
const CommandRecord* CommandForCode(int code);
const CommandRecord* CommandForMenu(int menuId);
const CommandRecord* CommandForContextChoice(int contextId);

// Runs the record under its busy policy.
void RunCommandRecord(const CommandRecord& record, HWND window);
// The toolbar's, the list's and the tree's handler. Unknown codes still take
// the busy state and sync the current folder, nothing more.
void RunCommand(int code);
// WM_COMMAND of a window of the main class; false for identifiers it does not handle.
bool RunMenuCommand(HWND window, int menuId);
// What the list's context menu returned; 0 (dismissed) does nothing.
void RunContextChoice(int contextId);
