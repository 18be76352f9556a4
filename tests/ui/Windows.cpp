/*
 * Finds and operates another process's windows from the test process, through window enumeration
 * and messages. A search enumerates all top-level windows, keeps those owned by the process id,
 * then filters by visibility, exact title and, optionally, class. Waits repeat such a search every
 * 50 ms until it succeeds, the time runs out or the process ends. Text and check state go through
 * SendMessageTimeoutW with SMTO_ABORTIFHUNG, so a hung target makes a helper return empty or false
 * instead of blocking. Clicks and commands are posted rather than sent.
 */
#include "tests/ui/Windows.h"

#include <vector>

namespace ui {
namespace {

// Upper bound for each sent message; a target that does not answer within it makes the read or
// write count as failed.
constexpr UINT kSendTimeoutMs = 5000;

// The buffer is zero-filled, so a failed GetClassNameW yields an empty string.
std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Passed to the callback through EnumWindows' LPARAM; found collects the matches in enumeration
// order.
struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

// Returns TRUE for every window, so the enumeration never stops early.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) search->found.push_back(window);
    return TRUE;
}

// Returns top-level windows only; controls inside them are reached through GetDlgItem instead.
std::vector<HWND> TopWindowsOf(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// The condition is checked before each deadline test, so even a zero timeout evaluates it once.
// With 15000 ms and a condition that never holds, the loop makes roughly 300 checks before
// returning false.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
}

// Returns the first match in enumeration order. The title must be equal, not a prefix, and a null
// className skips the class test.
HWND FindTopWindow(const Process& process, const std::wstring& title, const wchar_t* className) {
    for (HWND window : TopWindowsOf(process.id())) {
        if (!IsWindowVisible(window) || Text(window) != title) continue;
        if (className && ClassOf(window) != className) continue;
        return window;
    }
    return nullptr;
}

// The lambda keeps its latest search result in found. WaitUntil's own result is ignored because
// found already carries the answer.
HWND WaitForTopWindow(const Process& process, const std::wstring& title, const wchar_t* className, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindTopWindow(process, title, className);
            return found != nullptr || !process.Running();
        },
        timeoutMs);
    // The window may have appeared just before the process ended.
    return found ? found : FindTopWindow(process, title, className);
}

HWND WaitForDialog(const Process& process, const std::wstring& title, DWORD timeoutMs) {
    return WaitForTopWindow(process, title, L"#32770", timeoutMs);
}

// A destroyed handle and a window that still exists but is hidden both count as gone.
bool WaitForGone(HWND window, DWORD timeoutMs) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

// For an ended process, WaitForExit is called with zero wait to read the exit code. Hidden windows
// are listed and marked, since FindTopWindow skips them and they can explain a failed wait.
std::string DescribeWindows(const Process& process) {
    std::string text = process.Running()
                           ? "process running; windows:"
                           : "process ended with code " + std::to_string(process.WaitForExit(0)) + "; windows:";
    for (HWND window : TopWindowsOf(process.id())) {
        text += " [" + Narrow(ClassOf(window)) + " \"" + Narrow(Text(window)) + "\"" +
                (IsWindowVisible(window) ? "" : " hidden") + "]";
    }
    return text;
}

// Sends two messages: the first asks for the length, the second fills a buffer one unit larger for
// the terminator. The string is built from the count actually copied, so text that shrank between
// the two sends is not padded. For example, "OK" gives length 2, a 3-unit buffer and copied 2. A
// null window or a timeout yields "", the same as an empty title.
std::wstring Text(HWND window) {
    if (!window) return L"";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) return L"";
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied))
        return L"";
    return std::wstring(buffer.data(), copied);
}

std::wstring ControlText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

// True only if the control exists, the send completes in time, and the control returns TRUE for
// WM_SETTEXT.
bool SetControlText(HWND dialog, int id, const std::wstring& text) {
    HWND control = GetDlgItem(dialog, id);
    DWORD_PTR result = 0;
    return control &&
           SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                               kSendTimeoutMs, &result) &&
           result == TRUE;
}

// Reads the enabled state directly without a message round trip, so a target that does not answer
// cannot block it.
bool ControlEnabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowEnabled(control);
}

bool ControlVisible(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowVisible(control);
}

// A missing control makes the send fail, so the result is false. An indeterminate state also reads
// as unchecked.
bool ControlChecked(HWND dialog, int id) {
    DWORD_PTR state = 0;
    return SendMessageTimeoutW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state) &&
           state == BST_CHECKED;
}

// True only means BM_CLICK was queued to the button, not that the button handled it.
bool Click(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && PostMessageW(control, BM_CLICK, 0, 0);
}

// Sends the command with notify code zero and no control handle, the form a menu command takes.
// True only means the message was queued.
bool PostCommand(HWND window, int id) { return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// Walks the box's Static children in order and skips icons by their style; the first non-empty
// text is taken as the message.
std::wstring MessageBoxText(HWND box) {
    for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(box, child, L"Static", nullptr)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
        std::wstring text = Text(child);
        if (!text.empty()) return text;
    }
    return L"";
}

// The first call measures the UTF-8 size and the second fills the string. Empty input returns
// early because a zero-length conversion call fails.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) return "";
    int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace ui
