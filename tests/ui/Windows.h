// Finding and operating another process's windows through messages only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/ui/Process.h"

namespace ui {

constexpr DWORD kWindowTimeoutMs = 15000;

// Polls `condition` until it holds or `timeoutMs` has passed.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWindowTimeoutMs);

// A visible top-level window of `process` with exactly this title (and this
// class, when given), or null.
HWND FindTopWindow(const Process& process, const std::wstring& title, const wchar_t* className = nullptr);
// Waits for such a window; gives up early when the process ends.
HWND WaitForTopWindow(const Process& process, const std::wstring& title, const wchar_t* className = nullptr,
                      DWORD timeoutMs = kWindowTimeoutMs);
// A dialog or message box: both have the dialog class.
HWND WaitForDialog(const Process& process, const std::wstring& title, DWORD timeoutMs = kWindowTimeoutMs);
bool WaitForGone(HWND window, DWORD timeoutMs = kWindowTimeoutMs);

// The titles and classes of the process's top-level windows, for failure messages.
std::string DescribeWindows(const Process& process);

std::wstring Text(HWND window);
std::wstring ControlText(HWND dialog, int id);
bool SetControlText(HWND dialog, int id, const std::wstring& text);
bool ControlEnabled(HWND dialog, int id);
bool ControlVisible(HWND dialog, int id);
bool ControlChecked(HWND dialog, int id);
// Posted, not sent: a click that opens a modal box must not block the test.
bool Click(HWND dialog, int id);
bool PostCommand(HWND window, int id);

// The message line of a message box, found by class since its id differs
// between systems.
std::wstring MessageBoxText(HWND box);

std::string Narrow(const std::wstring& text);

}  // namespace ui
