#include "explorer/MainWindow.h"

#include <commctrl.h>

#include <cstdio>

#include "commands/CommandTable.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/ScanThreads.h"
#include "explorer/Splitter.h"
#include "explorer/Toolbar.h"
#include "platform/Capacities.h"
#include "platform/Prompt.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "rules/TreePaths.h"
#include "win/MessagePump.h"
#include "win/ResourceString.h"
#include "win/UiMailbox.h"
#include "win/WindowClass.h"

CMainWindow g_mainWindow;

namespace {

constexpr DWORD kWorkingFolderUnits = capacity::kLongPathUnits;
constexpr size_t kReadyPrefixUnits = 5;

HACCEL s_accelerators = nullptr;

std::u16string Narrowed(const std::u16string& text, size_t capacity) {
    return text.size() < capacity ? text : text.substr(0, capacity - 1);
}

char16_t WorkingDriveLetter() {
    wchar_t folder[kWorkingFolderUnits] = {};
    const DWORD length = GetCurrentDirectoryW(kWorkingFolderUnits, folder);
    // An unreadable working folder still needs a letter for the title and root.
    if (length == 0 || length >= kWorkingFolderUnits) return u'?';
    CharUpperBuffW(folder, 1);
    return static_cast<char16_t>(folder[0]);
}

HWND CreateStatusBar(HWND parent, HINSTANCE instance) {
    return CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance, nullptr);
}

void CreatePanes(HWND window, HINSTANCE instance) {
    g_dirTree.Create(window);
    g_fileList.Create(window);
    RegisterSplitterClass(instance);
    const SplitterInfo info{kSplitSideBySide, g_dirTree.hwnd(), g_fileList.hwnd(), kInitialTreeWidth, 0};
    g_explorer.splitter = CreateSplitter(info, instance, window);
}

int WindowHeight(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return area.bottom - area.top;
}

// A label editor started while a command held the window disabled could not
// take the keyboard (a disabled window's controls cannot have the focus), and
// the user's typing would go to the pane instead: it gets it once the window
// is enabled again.
void FocusWaitingEditor() {
    HWND list = g_fileList.hwnd();
    HWND tree = g_dirTree.hwnd();
    for (HWND editor :
         {list ? ListView_GetEditControl(list) : nullptr, tree ? TreeView_GetEditControl(tree) : nullptr}) {
        if (editor && GetFocus() != editor) {
            SetFocus(editor);
            return;
        }
    }
}

}  // namespace

WindowPlacement MainWindowPlacement(int screenWidth, int screenHeight) {
    int width = 980;
    int height = 700;
    if (screenWidth < 1024) {
        width = 780;
        height = 580;
    } else if (screenWidth <= 1200) {
        width = 880;
        height = 640;
    }
    return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
}

std::u16string MainWindowTitle(char16_t driveLetter) {
    return u"Vaultkeep (Personal Edition) v1.5m - Drive '" + std::u16string(1, driveLetter) + u"'";
}

std::u16string FreeSpaceText(uint64_t availableBytes, const std::u16string& folder) {
    char megabytes[64] = {};
    std::snprintf(megabytes, sizeof megabytes, "%0.2f", static_cast<double>(availableBytes) / 1048576.0);
    const std::string kilobytes = std::to_string(availableBytes / 1024);
    std::u16string text = u"Ready.   Free Space: ";
    text.append(kilobytes.begin(), kilobytes.end());
    text += u" KB (";
    for (const char* c = megabytes; *c; ++c) text += static_cast<char16_t>(*c);
    text += u" MB) in ";
    text += folder;
    return Narrowed(text, kFreeSpaceTextCapacity);
}

bool RegisterMainClass(HINSTANCE instance) {
    static std::u16string className;
    className = ResourceString(IDS_CLASS_NAME, instance);
    return RegisterProgramClass(instance, platform::W(className), &CMainWindow::WindowProc);
}

HWND CMainWindow::Create(HINSTANCE instance, const wchar_t* className, const wchar_t* title) {
    return CreateBound(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr, nullptr, instance);
}

bool CreateMainWindow(HINSTANCE instance, int showCommand) {
    g_explorer.instance = instance;
    const std::u16string className = ResourceString(IDS_CLASS_NAME, instance);
    const std::u16string title = ResourceString(IDS_APP_TITLE, instance);
    HWND window = g_mainWindow.Create(instance, platform::W(className), platform::W(title));
    if (!window) return false;
    const WindowPlacement place = MainWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(window, place.x, place.y, place.width, place.height, FALSE);
    g_explorer.mainWindow = window;
    platform::SetMainWindow(window);
    // The panes' scans need the mailbox from the start.
    UiThreadMailbox().Open(window);
    if (!s_accelerators) s_accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    // The list and the tree have the focus, not the main window: their keys
    // must still reach the main window's commands.
    SetShortcutWindow(window);

    g_explorer.driveLetter = WorkingDriveLetter();
    SetWindowTextW(window, platform::W(MainWindowTitle(g_explorer.driveLetter)));

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    CreateToolbar(g_explorer.toolbar, window);
    g_explorer.toolbar.callback = &RunCommand;
    g_explorer.statusBar = CreateStatusBar(window, instance);
    CreatePanes(window, instance);
    LayOutMainWindow();

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    g_explorer.currentFolder = DriveRootPath(g_explorer.driveLetter);
    SetStatusText(u"Ready.");
    ShowFreeSpace();
    StartRescanThread();
    StartWatcherThread();
    return true;
}

void LayOutMainWindow() {
    if (!g_explorer.splitter || !g_explorer.mainWindow) return;
    RECT client{};
    GetClientRect(g_explorer.mainWindow, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (g_explorer.toolbar.window) MoveWindow(g_explorer.toolbar.window, 0, 0, width, kToolbarHeight, TRUE);
    int statusHeight = 0;
    if (g_explorer.statusBar) {
        // A status bar places itself along its parent's bottom edge.
        SendMessageW(g_explorer.statusBar, WM_SIZE, 0, 0);
        statusHeight = WindowHeight(g_explorer.statusBar);
    }
    MoveWindow(g_explorer.splitter, 0, kToolbarHeight, width, height - statusHeight - kToolbarHeight, TRUE);
}

void SetStatusText(const std::u16string& text) {
    if (!g_explorer.statusBar) return;
    SetWindowTextW(g_explorer.statusBar, platform::W(Narrowed(text, kStatusTextCapacity)));
}

std::u16string StatusText() {
    if (!g_explorer.statusBar) return {};
    wchar_t buffer[kStatusTextCapacity] = {};
    GetWindowTextW(g_explorer.statusBar, buffer, static_cast<int>(kStatusTextCapacity));
    return reinterpret_cast<const char16_t*>(buffer);
}

void BeginBusy(bool disableMain, SavedStatus* saved, const std::u16string& text) {
    HWND main = g_explorer.mainWindow;
    saved->wasBusy = g_explorer.commandBusy.load();
    // An outer busy state that disabled the window also enables it again.
    saved->disabledMain = disableMain && main && IsWindowEnabled(main);
    g_explorer.commandBusy = true;
    saved->text = StatusText();
    SetStatusText(text);
    if (saved->disabledMain) EnableWindow(main, FALSE);
    PumpMainWindowMessages();
}

void EndBusy(const SavedStatus& saved) {
    if (saved.disabledMain && g_explorer.mainWindow) {
        EnableWindow(g_explorer.mainWindow, TRUE);
        FocusWaitingEditor();
    }
    // Only the outermost busy state lets commands and refreshes run again.
    g_explorer.commandBusy = saved.wasBusy;
    SetStatusText(saved.text);
    if (saved.text.compare(0, kReadyPrefixUnits, u"Ready") == 0) ShowFreeSpace();
    PumpMainWindowMessages();
}

void ShowFreeSpace() {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(platform::W(g_explorer.currentFolder), &available, nullptr, nullptr)) return;
    SetStatusText(FreeSpaceText(available.QuadPart, g_explorer.currentFolder));
}

void SyncCurrentFolder() {
    const platform::Path itemPath = g_dirTree.SelectedPath();
    if (itemPath.empty()) return;
    platform::Path folder;
    // A cut path would name another folder: keep the current one instead.
    if (!CurrentFolderFor(itemPath, &folder)) return;
    g_explorer.currentFolder = folder;
}

void PumpMainWindowMessages() { PumpWaitingMessages(s_accelerators); }

void StartMainTimer(UINT_PTR id, UINT milliseconds) {
    if (g_explorer.mainWindow) SetTimer(g_explorer.mainWindow, id, milliseconds, nullptr);
}

TimerStep ChooseTimerStep(UINT_PTR id, bool busy, bool encrypting) {
    switch (id) {
    case kTimerIdleClose:
        // Quitting in the middle of a command or job would abandon its files half written.
        return busy || encrypting ? TimerStep::kWait : TimerStep::kCheckIdle;
    case kTimerFreeSpace: return encrypting ? TimerStep::kPostpone : TimerStep::kShowFreeSpace;
    case kTimerRepaint: return encrypting ? TimerStep::kPostpone : busy ? TimerStep::kWait : TimerStep::kRepaint;
    case kTimerListRefresh:
        return encrypting ? TimerStep::kPostpone : busy ? TimerStep::kWait : TimerStep::kRefreshList;
    case kTimerResizeRefresh:
        return encrypting ? TimerStep::kPostpone : busy ? TimerStep::kWait : TimerStep::kRefreshListEnabled;
    default: return TimerStep::kIgnore;
    }
}
