#include "win/ShellLaunch.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/Capacities.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"

namespace {

constexpr size_t kCurrentDirectoryUnits = capacity::kLongPathUnits;
constexpr int kChooserShowCommand = SW_SHOW;  // 5

struct ChooserOverride {
    std::atomic<bool> replaced{false};
    std::atomic<OpenAsRunDll> function{nullptr};
};
ChooserOverride g_chooserOverride;
std::atomic<ShellOpenStandIn> g_shellOpenStandIn{nullptr};

// Wine's shell moves the whole process into the working directory it is
// given for the length of the call and back afterwards. Two watchers
// launching at once would interleave those moves and leave the process in
// one copy's folder, which could then never be removed: one launch at a time.
std::mutex g_launchLock;

// The shell's own message box can clear the system's reason before it is
// read; the shell's code for the failure then tells it.
uint32_t ReasonOfFailure(DWORD lastError, HINSTANCE shellCode) {
    if (lastError != ERROR_SUCCESS) return lastError;
    switch (static_cast<int>(reinterpret_cast<INT_PTR>(shellCode))) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
    case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY: return ERROR_DDE_FAIL;
    default: return ERROR_GEN_FAILURE;
    }
}

// Whether "%NAME%" in the path names a variable of the environment.
bool ExpandsToAnother(const platform::Path& path) {
    if (path.find(u'%') == platform::Path::npos) return false;
    wchar_t buffer[kCurrentDirectoryUnits] = {};
    const DWORD n = ExpandEnvironmentStringsW(platform::W(path), buffer, kCurrentDirectoryUnits);
    return n == 0 || n > kCurrentDirectoryUnits || platform::Path(reinterpret_cast<const char16_t*>(buffer)) != path;
}

// The ids of the processes this process started that are still running.
std::vector<DWORD> ChildProcessIds() {
    std::vector<DWORD> ids;
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ParentProcessID == self && entry.th32ProcessID != self) ids.push_back(entry.th32ProcessID);
    return ids;
}

// Where the system keeps no chooser of its own, the user picks a program in
// the open-file dialog and it is started with the file as its argument.
ShellLaunch StartChosenProgram(const platform::Path& path, const platform::Path& directory) {
    platform::OpenFilesRequest request;
    request.title = u"Open With";
    request.filters = {{u"Programs", u"*.exe"}, {u"All Files", u"*.*"}};
    request.resultCapacity = capacity::kLongPathUnits;
    const std::vector<std::u16string> chosen = platform::ChooseFiles(platform::MainWindow(), request);
    ShellLaunch launch;
    if (chosen.empty()) return launch;
    const std::u16string parameters = u"\"" + path + u"\"";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT;
    info.lpVerb = L"open";
    info.lpFile = platform::W(chosen.front());
    info.lpParameters = platform::W(parameters);
    info.lpDirectory = directory.empty() ? nullptr : platform::W(directory);
    info.nShow = SW_SHOWNORMAL;
    {
        std::lock_guard<std::mutex> one(g_launchLock);
        launch.started = ShellExecuteExW(&info) != FALSE;
        if (!launch.started) launch.error = ReasonOfFailure(GetLastError(), info.hInstApp);
    }
    if (!launch.started) {
        ReportShellError(launch.error, chosen.front());
        return launch;
    }
    launch.process.reset(info.hProcess);
    return launch;
}

// The chooser, looked up at run time (or the tests' stand-in); null when missing.
OpenAsRunDll FindChooser(const LibraryHandle& shell) {
    if (g_chooserOverride.replaced) return g_chooserOverride.function.load();
    if (!shell.get()) return nullptr;
    return reinterpret_cast<OpenAsRunDll>(reinterpret_cast<void*>(GetProcAddress(shell.get(), "OpenAs_RunDLLW")));
}

}  // namespace

ShellLaunch ShellOpenFile(const platform::Path& path, const platform::Path& directory) {
    if (const ShellOpenStandIn standIn = g_shellOpenStandIn.load()) return standIn(path, directory);
    ShellLaunch launch;
    // Some shells expand "%NAME%" in the file they are given even unasked,
    // and would open another file than the one chosen.
    if (ExpandsToAnother(path)) {
        launch.error = ERROR_INVALID_NAME;
        return launch;
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT;
    info.lpVerb = L"open";
    info.lpFile = platform::W(path);
    info.lpDirectory = directory.empty() ? nullptr : platform::W(directory);
    info.nShow = SW_SHOWNORMAL;
    {
        std::lock_guard<std::mutex> one(g_launchLock);
        launch.started = ShellExecuteExW(&info) != FALSE;
        if (!launch.started) launch.error = ReasonOfFailure(GetLastError(), info.hInstApp);
    }
    if (launch.started) launch.process.reset(info.hProcess);
    return launch;
}

platform::Path CurrentDirectoryPath() {
    wchar_t buffer[kCurrentDirectoryUnits] = {};
    const DWORD n = GetCurrentDirectoryW(kCurrentDirectoryUnits, buffer);
    if (n == 0 || n >= kCurrentDirectoryUnits) return {};
    return platform::Path(reinterpret_cast<const char16_t*>(buffer), n);
}

ShellLaunch OpenWithChosenApplication(const platform::Path& path, const platform::Path& directory) {
    const LibraryHandle shell = LoadSystemLibrary(L"shell32.dll");
    const OpenAsRunDll chooser = FindChooser(shell);
    if (!chooser) return StartChosenProgram(path, directory);

    const std::vector<DWORD> before = ChildProcessIds();
    // Returns once the user has chosen; the chosen application is then a child of this process.
    chooser(GetActiveWindow(), shell.get(), platform::W(path), kChooserShowCommand);
    ShellLaunch launch;
    launch.started = true;
    for (DWORD id : ChildProcessIds()) {
        if (std::find(before.begin(), before.end(), id) != before.end()) continue;
        launch.process.reset(OpenProcess(SYNCHRONIZE, FALSE, id));
        break;
    }
    return launch;
}

void OpenWithChosenApplicationNoWait(const platform::Path& path, const platform::Path& directory) {
    const LibraryHandle shell = LoadSystemLibrary(L"shell32.dll");
    if (const OpenAsRunDll chooser = FindChooser(shell)) {
        chooser(GetActiveWindow(), shell.get(), platform::W(path), kChooserShowCommand);
        return;
    }
    StartChosenProgram(path, directory);
}

void ReplaceShellOpen(ShellOpenStandIn standIn) { g_shellOpenStandIn = standIn; }

void ReplaceApplicationChooser(OpenAsRunDll chooser) {
    g_chooserOverride.function = chooser;
    g_chooserOverride.replaced = true;
}

void RestoreApplicationChooser() {
    g_chooserOverride.replaced = false;
    g_chooserOverride.function = nullptr;
}

void ReportShellError(uint32_t error, const platform::Path& path) {
    std::u16string text;
    switch (error) {
    case ERROR_CANCELLED: return;
    case ERROR_FILE_NOT_FOUND: text = u"The specified file was not found."; break;
    case ERROR_DLL_NOT_FOUND:
        text = u"One of the library files necessary to run the application can't be found.";
        break;
    case ERROR_NOT_ENOUGH_MEMORY: text = u"There is not enough memory to perform the specified action."; break;
    default:
        text = platform::Truncated(platform::FormatText(u"There was an error opening %s.\n\nWindows message: %s",
                                                        {path, platform::SystemMessage(error)}),
                                   1024);
        break;
    }
    platform::ShowMessage(platform::MainWindow(), text, u"Vaultkeep", platform::kMbOk);
}
