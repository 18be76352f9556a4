/*
 * Registers and creates the plain main window and handles its commands and timers.
 * RegisterMainClass must run before CreateMainWindow, which uses the same resource class name. The
 * created window is sized to the screen, centred, titled with the working drive's letter, and
 * recorded as the main window until WM_DESTROY clears it.
 */
#include "app/StubMainWindow.h"

#include "app/AboutDialog.h"
#include "app/DriveInitDialog.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "vault/ChangePasswordDialog.h"
#include "vault/IdleRule.h"
#include "vault/OptionsDialog.h"
#include "vault/VaultConfig.h"

namespace {

void OnCommand(HWND window, int id) {
    switch (id) {
    case IDM_FILE_EXIT:
        DestroyWindow(window);
        break;
    case IDM_HELP_ABOUT: {
        CAboutDialog about;
        about.Run(window);
        break;
    }
    case IDM_TOOLS_OPTIONS: {
        COptionsDialog options;
        options.Run(window);
        break;
    }
    case IDM_TOOLS_CHANGE_PASSWORD: {
        CChangePasswordDialog change;
        change.Run(GetDesktopWindow());
        break;
    }
    case IDM_TOOLS_INIT_DRIVE:
        // A copy started from the new drive must pass the single-instance check.
        CloseSingleInstance();
        RunDriveInitDialog(GetDesktopWindow());
        break;
    default:
        break;
    }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        // The idle close: input anywhere on the desktop counts as activity.
        if (wParam == kIdleTimerId) {
            platform::Clock& clock = platform::CurrentClock();
            // Closes by posting a quit, as WM_DESTROY does, but without destroying the window
            // first.
            if (IdleTimeExpired(clock.TickCount(), clock.LastInputTick(), g_config.idleCloseMinutes()))
                PostQuitMessage(0);
        }
        return 0;
    case WM_DESTROY:
        // Cleared so that the recorded main window no longer names a window that is being
        // destroyed.
        platform::SetMainWindow(nullptr);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The current directory's first letter, upper-cased in place; EnterDriveRoot has already made it
// the drive root. A failed call gives '?', and so does a path of 280 or more characters, which the
// call reports as the size it needs.
char16_t WorkingDriveLetter() {
    wchar_t folder[280] = {};
    const DWORD length = GetCurrentDirectoryW(280, folder);
    if (length == 0 || length >= 280) return u'?';
    CharUpperBuffW(folder, 1);
    return static_cast<char16_t>(folder[0]);
}

}  // namespace

std::u16string DriveTitle(char16_t driveLetter) {
    return u"Vaultkeep (Personal Edition) v1.5m - Drive '" + std::u16string(1, driveLetter) + u"'";
}

SIZE MainWindowSize(int screenWidth) {
    // Width 1024 gives 880 by 640, since only widths below 1024 take the smallest size; width 1280
    // gives 980 by 700.
    if (screenWidth < 1024) return {780, 580};
    if (screenWidth <= 1200) return {880, 640};
    return {980, 700};
}

bool RegisterMainClass(HINSTANCE instance) {
    // Static so that the name's storage outlives the call that registers it.
    static std::u16string className;
    className = ResourceString(IDS_CLASS_NAME);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
    wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VAULT_DRIVE));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCEW(IDR_MAINMENU);
    wc.lpszClassName = platform::W(className);
    return RegisterClassExW(&wc) != 0;
}

bool CreateMainWindow(HINSTANCE instance, int showCommand) {
    const std::u16string className = ResourceString(IDS_CLASS_NAME);
    const std::u16string title = ResourceString(IDS_APP_TITLE);
    HWND window = CreateWindowExW(0, platform::W(className), platform::W(title), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return false;
    // The window is created at default size, then sized and centred: on a 1280 by 1024 screen the
    // 980 by 700 window sits at 150, 162. It is not repainted here because it is shown only
    // afterwards.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const SIZE size = MainWindowSize(screenWidth);
    MoveWindow(window, (screenWidth - size.cx) / 2, (screenHeight - size.cy) / 2, size.cx, size.cy, FALSE);
    // Replaces the resource title with one naming the drive.
    SetWindowTextW(window, platform::W(DriveTitle(WorkingDriveLetter())));
    platform::SetMainWindow(window);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return true;
}
