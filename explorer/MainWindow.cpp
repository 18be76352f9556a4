/*
 * Creates and runs the main window. Creation reads the DPI, restores the saved place or a centred
 * default, builds toolbar, status bar, tree, list and splitter, then starts the scan and watcher
 * threads. Later calls lay out the panes, rescale them on a DPI change and save the layout. The
 * status bar has two parts: part 0 for status text and free space, part 1 for a list summary
 * refreshed through a short timer. BeginBusy and EndBusy bracket commands around the shared busy
 * flag.
 */
#include "explorer/MainWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "commands/CommandTable.h"
#include "explorer/DirTree.h"
#include "explorer/Dpi.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/ScanThreads.h"
#include "explorer/Splitter.h"
#include "explorer/Toolbar.h"
#include "plan/LayoutFile.h"
#include "platform/Capacities.h"
#include "platform/Prompt.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "rules/SelectionText.h"
#include "rules/TreePaths.h"
#include "win/MessagePump.h"
#include "win/ResourceString.h"
#include "win/UiMailbox.h"
#include "win/WindowClass.h"

CMainWindow g_mainWindow;

namespace {

constexpr DWORD kWorkingFolderUnits = capacity::kLongPathUnits;
// Length of "Ready" in units, for the prefix test in EndBusy.
constexpr size_t kReadyPrefixUnits = 5;

// Loaded on the first CreateMainWindow and passed to every pump run from here.
HACCEL s_accelerators = nullptr;

// Cuts text to capacity - 1 units so it fits a buffer of capacity units with its terminator; 300
// units into a capacity of 256 keeps 255.
std::u16string Narrowed(const std::u16string& text, size_t capacity) {
    return text.size() < capacity ? text : text.substr(0, capacity - 1);
}

// The status bar's summary part, and the delay that gathers a burst of list
// changes (a fill, Select All) into one count.
constexpr int kSummaryPart = 1;
constexpr UINT_PTR kSummaryTimerId = 1;
constexpr UINT kSummaryDelayMs = 100;
// The widest summary the part is made for, and room for the size grip.
constexpr char16_t kWidestSummary[] = u"99999 items, 99999 selected (1023.9 MB)";
constexpr int kSizeGripRoom = 24;

// Empty when the call fails or the folder does not fit; a returned length at or above the buffer
// size is the size needed, not what was written.
std::u16string WorkingFolder() {
    wchar_t folder[kWorkingFolderUnits] = {};
    const DWORD length = GetCurrentDirectoryW(kWorkingFolderUnits, folder);
    if (length == 0 || length >= kWorkingFolderUnits) return {};
    return reinterpret_cast<const char16_t*>(folder);
}

char16_t WorkingDriveLetter() {
    wchar_t letter[2] = {};
    const std::u16string folder = WorkingFolder();
    // An unreadable working folder still needs a letter for the title and root.
    if (folder.empty()) return u'?';
    letter[0] = static_cast<wchar_t>(folder[0]);
    CharUpperBuffW(letter, 1);
    return static_cast<char16_t>(letter[0]);
}

// Only a place on a monitor that is still there: a window restored onto a
// screen since unplugged could not be reached.
bool PlaceFromLayout(HWND window, const LayoutRecord& layout, int* showCommand) {
    if (!layout.hasWindow) return false;
    const RECT area{layout.left, layout.top, layout.right, layout.bottom};
    // MONITOR_DEFAULTTONULL gives null only when the rectangle touches no monitor; a rectangle
    // partly on a screen still passes.
    if (!MonitorFromRect(&area, MONITOR_DEFAULTTONULL)) return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // SW_HIDE keeps the not yet shown window hidden; only the normal rectangle is applied here,
    // and the real show command goes to ShowWindow later.
    placement.showCmd = SW_HIDE;
    placement.rcNormalPosition = area;
    if (!SetWindowPlacement(window, &placement)) return false;
    // Only a plain show becomes maximized; a caller asking for minimized or another explicit state
    // keeps it.
    const bool plainShow = *showCommand == SW_SHOWNORMAL || *showCommand == SW_SHOW || *showCommand == SW_SHOWDEFAULT;
    if (layout.maximized && plainShow) *showCommand = SW_SHOWMAXIMIZED;
    return true;
}

// Falls back to a centred, DPI-scaled default when there is no saved place or its monitor is gone.
void PlaceMainWindow(HWND window, const LayoutRecord& layout, int* showCommand) {
    if (PlaceFromLayout(window, layout, showCommand)) return;
    const WindowPlacement place =
        MainWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), g_explorer.dpi);
    MoveWindow(window, place.x, place.y, place.width, place.height, FALSE);
}

void ApplyFont(HFONT font) {
    if (!font) return;
    // Panes not yet created are skipped; TRUE redraws each pane in the new font.
    for (HWND pane : {g_dirTree.hwnd(), g_fileList.hwnd(), g_explorer.statusBar})
        if (pane) SendMessageW(pane, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CALLBACK OnSummaryTimer(HWND window, UINT, UINT_PTR id, DWORD) {
    // One-shot: killed before the summary shows, so a burst rescheduled within the delay yields a
    // single update.
    KillTimer(window, id);
    ShowListSummary();
}

// Zero before the status bar exists; otherwise the widest summary's width in the current font plus
// the grip room scaled to the DPI.
int SummaryPartWidth() {
    if (!g_explorer.statusBar) return 0;
    return TextWidth(g_explorer.statusBar, g_explorer.font.get(), kWidestSummary) +
           ScaleForDpi(kSizeGripRoom, g_explorer.dpi);
}

HWND CreateStatusBar(HWND parent, HINSTANCE instance) {
    // Made with zero size: LayOutMainWindow sizes and places it once the panes exist.
    return CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance, nullptr);
}

// The splitter holds the tree beside the list at the saved tree width; both panes must exist
// first, since it takes their windows.
void CreatePanes(HWND window, HINSTANCE instance, int treeWidth) {
    g_dirTree.Create(window);
    g_fileList.Create(window);
    RegisterSplitterClass(instance);
    const SplitterInfo info{kSplitSideBySide, g_dirTree.hwnd(), g_fileList.hwnd(), treeWidth, 0};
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
        // The list's editor is tried first; the loop stops at the first editor found without the
        // focus.
        if (editor && GetFocus() != editor) {
            SetFocus(editor);
            return;
        }
    }
}

}  // namespace

// Size by screen width: under 1024 gives 780x580, 1024 to 1200 gives 880x640, wider gives 980x700,
// centred; a 1280x1024 screen gives x 150, y 162.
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

// Scales the chosen size to the DPI but clamps it to the screen before centring again, so x and y
// never go negative.
WindowPlacement MainWindowPlacement(int screenWidth, int screenHeight, UINT dpi) {
    const WindowPlacement stated = MainWindowPlacement(screenWidth, screenHeight);
    const int width = std::min(ScaleForDpi(stated.width, dpi), screenWidth);
    const int height = std::min(ScaleForDpi(stated.height, dpi), screenHeight);
    return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
}

std::u16string MainWindowTitle(char16_t driveLetter) {
    return u"Vaultkeep (Personal Edition) v1.5m - Drive '" + std::u16string(1, driveLetter) + u"'";
}

// Kilobytes are truncated by integer division, megabytes rounded to two places: 5,000,000 bytes
// gives 4882 KB and 4.77 MB.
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
    // A long folder path is cut to fit the status buffer.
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

// Order matters: the DPI is read before the layout, font and columns use it; the panes exist
// before font, widths and sort go to them; the window is laid out before it is shown; the current
// folder is set before free space and the threads.
bool CreateMainWindow(HINSTANCE instance, int showCommand) {
    g_explorer.instance = instance;
    const std::u16string className = ResourceString(IDS_CLASS_NAME, instance);
    const std::u16string title = ResourceString(IDS_APP_TITLE, instance);
    HWND window = g_mainWindow.Create(instance, platform::W(className), platform::W(title));
    if (!window) return false;
    g_explorer.dpi = WindowDpi(window);
    g_explorer.layoutFolder = WorkingFolder();
    // Reads the saved layout from the working folder and converts it to the window's current DPI.
    const LayoutRecord layout = LayoutAtDpi(LoadLayout(g_explorer.layoutFolder), static_cast<int32_t>(g_explorer.dpi));
    PlaceMainWindow(window, layout, &showCommand);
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
    g_explorer.font.reset(CreateUiFont(g_explorer.dpi));
    CreateToolbar(g_explorer.toolbar, window);
    g_explorer.toolbar.callback = &RunCommand;
    g_explorer.statusBar = CreateStatusBar(window, instance);
    CreatePanes(window, instance, layout.treeWidth);
    ApplyFont(g_explorer.font.get());
    g_fileList.RestoreColumnWidths(layout.columnWidths, g_explorer.dpi);
    g_fileList.RestoreSort(layout.sortColumn, layout.sortDirection);
    LayOutMainWindow();

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    g_explorer.currentFolder = DriveRootPath(g_explorer.driveLetter);
    SetStatusText(u"Ready.");
    ShowFreeSpace();
    ShowListSummary();
    StartRescanThread();
    StartWatcherThread();
    return true;
}

// Toolbar on top at its own height, status bar at the bottom, splitter filling the rest; does
// nothing until the splitter exists, so resizes during creation are skipped.
void LayOutMainWindow() {
    if (!g_explorer.splitter || !g_explorer.mainWindow) return;
    RECT client{};
    GetClientRect(g_explorer.mainWindow, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int toolbarHeight = g_explorer.toolbar.height;
    if (g_explorer.toolbar.window) MoveWindow(g_explorer.toolbar.window, 0, 0, width, toolbarHeight, TRUE);
    int statusHeight = 0;
    if (g_explorer.statusBar) {
        // A status bar places itself along its parent's bottom edge.
        SendMessageW(g_explorer.statusBar, WM_SIZE, 0, 0);
        // Part 0 ends where the summary part begins and -1 runs part 1 to the right edge; a
        // 700-unit client with a 300-unit summary splits at 400, and a narrower one gives part 0
        // zero width.
        int parts[2] = {std::max(0, width - SummaryPartWidth()), -1};
        SendMessageW(g_explorer.statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        statusHeight = WindowHeight(g_explorer.statusBar);
    }
    // The height is clamped at zero when the client is shorter than toolbar and status bar
    // together.
    MoveWindow(g_explorer.splitter, 0, toolbarHeight, width, std::max(0, height - statusHeight - toolbarHeight), TRUE);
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

void ScheduleListSummary() {
    // Set on the status bar with its own callback, so it never reaches the main window's timer
    // handling; setting it again restarts the delay.
    if (g_explorer.statusBar) SetTimer(g_explorer.statusBar, kSummaryTimerId, kSummaryDelayMs, &OnSummaryTimer);
}

void ShowListSummary() {
    // A running command's text stays as it is; its end shows the summary.
    if (!g_explorer.statusBar || IsCommandBusy()) return;
    const std::u16string text = g_fileList.SummaryText();
    // Skips the send when the text is unchanged, sparing a redraw on every timer.
    if (text == ListSummaryShown()) return;
    SendMessageW(g_explorer.statusBar, SB_SETTEXTW, kSummaryPart, reinterpret_cast<LPARAM>(platform::W(text)));
}

std::u16string ListSummaryShown() {
    if (!g_explorer.statusBar) return {};
    wchar_t buffer[kStatusTextCapacity] = {};
    const LRESULT length = SendMessageW(g_explorer.statusBar, SB_GETTEXTLENGTHW, kSummaryPart, 0);
    // A text too long for the buffer reads as empty, so ShowListSummary's comparison fails and the
    // text is sent again.
    if (LOWORD(length) >= kStatusTextCapacity) return {};
    SendMessageW(g_explorer.statusBar, SB_GETTEXTW, kSummaryPart, reinterpret_cast<LPARAM>(buffer));
    return reinterpret_cast<const char16_t*>(buffer);
}

// Starts from DefaultLayout so fields not read here keep their default values.
LayoutRecord CurrentLayout() {
    LayoutRecord layout = DefaultLayout();
    layout.dpi = static_cast<int32_t>(g_explorer.dpi);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (g_explorer.mainWindow && GetWindowPlacement(g_explorer.mainWindow, &placement)) {
        layout.hasWindow = true;
        layout.left = placement.rcNormalPosition.left;
        layout.top = placement.rcNormalPosition.top;
        layout.right = placement.rcNormalPosition.right;
        layout.bottom = placement.rcNormalPosition.bottom;
        // Closed while minimized, it comes back as it was before.
        const bool minimized = placement.showCmd == SW_SHOWMINIMIZED || IsIconic(g_explorer.mainWindow);
        layout.maximized = minimized ? (placement.flags & WPF_RESTORETOMAXIMIZED) != 0
                                     : placement.showCmd == SW_SHOWMAXIMIZED || IsZoomed(g_explorer.mainWindow);
    }
    if (g_explorer.splitter)
        layout.treeWidth = static_cast<int32_t>(SendMessageW(g_explorer.splitter, SPM_GETPOS, 0, 0));
    if (g_fileList.hwnd()) {
        layout.columnWidths = g_fileList.ColumnWidths();
        const ListSortState& sort = g_fileList.sortState();
        layout.sortColumn = sort.column;
        layout.sortDirection = sort.directions[sort.column];
    }
    return layout;
}

void SaveMainWindowLayout() {
    // Nothing is saved when the working folder could not be read at start.
    if (!g_explorer.mainWindow || g_explorer.layoutFolder.empty()) return;
    // A layout that cannot be written (a full or write-protected drive) is
    // simply not remembered: closing the window must not stop on it.
    SaveLayout(g_explorer.layoutFolder, CurrentLayout());
}

// Called on a DPI change with the suggested rectangle. Font, toolbar, splitter position, columns
// and icons are rescaled only when the DPI really changed and the panes exist; the window is moved
// and laid out in every case.
void RescaleMainWindow(UINT dpi, LPARAM suggestedRect) {
    const UINT before = g_explorer.dpi;
    g_explorer.dpi = dpi;
    if (dpi != before && g_explorer.splitter) {
        OwnedFont font(CreateUiFont(dpi));
        ApplyFont(font.get());
        // The old font goes only once no pane uses it any more.
        g_explorer.font = std::move(font);
        SetToolbarDpi(g_explorer.toolbar, dpi);
        const auto position = static_cast<int32_t>(SendMessageW(g_explorer.splitter, SPM_GETPOS, 0, 0));
        SendMessageW(
            g_explorer.splitter, SPM_SETPOS,
            static_cast<WPARAM>(ScaleLength(position, static_cast<int32_t>(before), static_cast<int32_t>(dpi))), 0);
        g_fileList.RescaleColumns(before, dpi);
        g_fileList.RescaleIcons();
        g_dirTree.RescaleIcons();
    }
    if (g_explorer.mainWindow) MoveToSuggestedRect(g_explorer.mainWindow, suggestedRect);
    LayOutMainWindow();
}

// Nestable: each call saves what it found and the matching EndBusy restores it, so calls must pair
// in last-in, first-out order.
void BeginBusy(bool disableMain, SavedStatus* saved, const std::u16string& text) {
    HWND main = g_explorer.mainWindow;
    saved->wasBusy = g_explorer.commandBusy.load();
    // An outer busy state that disabled the window also enables it again.
    saved->disabledMain = disableMain && main && IsWindowEnabled(main);
    g_explorer.commandBusy = true;
    saved->text = StatusText();
    SetStatusText(text);
    if (saved->disabledMain) EnableWindow(main, FALSE);
    // Lets the new status text and the disabled state paint before the command's work holds the
    // thread.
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
    // Free space is shown again only when the restored text was a Ready text, since its figure may
    // have changed during the command.
    if (saved.text.compare(0, kReadyPrefixUnits, u"Ready") == 0) ShowFreeSpace();
    ShowListSummary();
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

// A decision for each timer: the idle close waits during a command or encryption; the others
// postpone while encrypting and, apart from free space, wait while a command runs. Unknown ids are
// ignored.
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
