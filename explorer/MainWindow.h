// The explorer's main window: its creation and layout, the status bar texts,
// the busy state every command runs in, and the message pump used inside it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "commands/ExplorerView.h"
#include "rules/LayoutRecord.h"
#include "win/BaseWindow.h"
#include "win/MainTimers.h"

constexpr UINT kListRefreshDelayMs = 200;
constexpr UINT kResizeRefreshDelayMs = 400;
// How often a refresh asks again while an encryption job runs.
constexpr UINT kEncryptionPostponeMs = 500;

constexpr int kStatusBarId = 91;
constexpr int kInitialTreeWidth = 180;
// Status texts hold at most 299 units; the free-space line at most 99.
constexpr size_t kStatusTextCapacity = 300;
constexpr size_t kFreeSpaceTextCapacity = 100;

struct WindowPlacement {
    int x;
    int y;
    int width;
    int height;
};

// The main window's size for the primary screen's width, centred on the screen.
WindowPlacement MainWindowPlacement(int screenWidth, int screenHeight);
// The same sizes at `dpi`, kept within the screen, centred on it.
WindowPlacement MainWindowPlacement(int screenWidth, int screenHeight, UINT dpi);
// "Vaultkeep (Personal Edition) v1.5m - Drive 'E'".
std::u16string MainWindowTitle(char16_t driveLetter);
// "Ready.   Free Space: <KB> KB (<MB> MB) in <folder>", cut to 99 units.
std::u16string FreeSpaceText(uint64_t availableBytes, const std::u16string& folder);

// The main window's object. While the program's main window lives, the UI
// thread's mailbox is open for it, so that the background threads reach the
// windows through it.
class CMainWindow : public BaseWindow<CMainWindow> {
public:
    HWND Create(HINSTANCE instance, const wchar_t* className, const wchar_t* title);

private:
    friend class BaseWindow<CMainWindow>;
    // MainWindowProc.cpp.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
};

extern CMainWindow g_mainWindow;

// Registers the class named by string 109, with menu 109 and the main
// window's procedure.
bool RegisterMainClass(HINSTANCE instance);
// Creates the window with its toolbar, status bar, tree, list and splitter,
// shows it, and starts the scan threads. False when the window cannot be made.
bool CreateMainWindow(HINSTANCE instance, int showCommand);

// Places toolbar, status bar and splitter in the main window's client area.
// Does nothing until the splitter exists.
void LayOutMainWindow();

// Sets the busy flag and shows `text`; nested busy states restore the outer
// one's flag, window state and text when they end.
void BeginBusy(bool disableMain, SavedStatus* saved, const std::u16string& text);
void EndBusy(const SavedStatus& saved);

void SetStatusText(const std::u16string& text);
// The status bar's second part: the list's items and selection, shown when no
// command runs. The list asks for it with every change; the text follows a
// little later, once for a burst of changes.
void ScheduleListSummary();
void ShowListSummary();
std::u16string ListSummaryShown();

// The layout as it stands (window, tree width, columns, order), at the
// window's DPI; written beside the program when the window closes.
LayoutRecord CurrentLayout();
void SaveMainWindowLayout();
// WM_DPICHANGED: the window is now on a monitor of `dpi`; fonts, toolbar,
// tree width and columns follow, and the window takes the suggested place.
void RescaleMainWindow(UINT dpi, LPARAM suggestedRect);
std::u16string StatusText();
// Leaves the status bar alone when the free space cannot be read.
void ShowFreeSpace();
// Takes the current folder from the tree's selected folder; unchanged when
// there is none or its path does not fit.
void SyncCurrentFolder();
// Handles the messages waiting for this thread, accelerators included. A
// quit request stays in the queue for the outer message loop.
void PumpMainWindowMessages();

// (Re)starts one of the main window's timers.
void StartMainTimer(UINT_PTR id, UINT milliseconds);

// What the main window does when one of its timers fires.
enum class TimerStep {
    kCheckIdle,           // 1000: close when the user has been away too long
    kWait,                // leave the timer running; it asks again
    kPostpone,            // restart with kEncryptionPostponeMs
    kShowFreeSpace,       // 400
    kRepaint,             // 300
    kRefreshList,         // 200, main window disabled meanwhile
    kRefreshListEnabled,  // 202
    kIgnore,              // not a timer of the main window
};
TimerStep ChooseTimerStep(UINT_PTR id, bool busy, bool encrypting);
