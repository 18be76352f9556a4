/*
 * Win32 console counterpart of the terminal helpers: console checks through GetConsoleMode, the
 * window's width, a Ctrl+C or Ctrl+Break flag, and a secret read from the console with echo off.
 * WatchInterrupts installs the handler whose flag Interrupted and ReadTerminalSecret check. The
 * secret is read as UTF-16 and converted to UTF-8 only at the end.
 */
#include "cli/Terminal.h"

#include "crypto/SecretText.h"
#include "crypto/SecureZero.h"

#include <windows.h>

#include <atomic>

#include "platform/Text.h"
#include "platform/win32/UniqueHandle.h"

namespace {

std::atomic<bool> g_interrupted{false};

BOOL WINAPI OnConsoleControl(DWORD kind) {
    // TRUE marks the event handled so the process keeps running; other events get FALSE and pass
    // on to the next handler.
    if (kind == CTRL_C_EVENT || kind == CTRL_BREAK_EVENT) {
        g_interrupted = true;
        return TRUE;
    }
    return FALSE;
}

// Puts the console's echo back however the reading ends.
class EchoOff {
public:
    explicit EchoOff(HANDLE input) : input_(input) {
        if (!GetConsoleMode(input_, &saved_)) return;
        // Line input makes ReadConsoleW return a whole line, and processed input keeps Ctrl+C
        // going to the handler instead of arriving as a character.
        ok_ = SetConsoleMode(input_, (saved_ & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) != 0;
    }
    ~EchoOff() {
        if (ok_) SetConsoleMode(input_, saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool ok() const { return ok_; }

private:
    HANDLE input_;
    DWORD saved_ = 0;
    bool ok_ = false;
};

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }
bool StdoutIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

void WatchInterrupts() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool Interrupted() { return g_interrupted; }

bool ReadTerminalSecret(const std::string& prompt, std::string* utf8, std::string* error) {
    // CONIN$ and CONOUT$ reach the console even when standard input or output is redirected.
    const platform::KernelHandle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                   nullptr));
    const platform::KernelHandle output(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                    nullptr));
    if (!input || !output) {
        *error = "there is no console to ask for it on; use --password-stdin";
        return false;
    }
    const std::u16string text = platform::FromUtf8(prompt);
    DWORD written = 0;
    WriteConsoleW(output.get(), text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
    std::u16string line;
    line.reserve(SecretText::kReservedUnits);
    {
        EchoOff echoOff(input.get());
        if (!echoOff.ok()) {
            *error = "the console does not let its echo be turned off; use --password-stdin";
            return false;
        }
        wchar_t buffer[256];
        for (;;) {
            DWORD got = 0;
            // A failed or empty read, as after Ctrl+C, ends the loop with what was gathered; the
            // flag is checked afterwards.
            if (!ReadConsoleW(input.get(), buffer, 256, &got, nullptr) || got == 0) break;
            bool end = false;
            for (DWORD i = 0; i < got; ++i) {
                if (buffer[i] == L'\n')
                    end = true;
                else if (buffer[i] != L'\r' && !end)
                    line += static_cast<char16_t>(buffer[i]);
            }
            if (end) break;
        }
        SecureZero(buffer, sizeof buffer);
    }
    // With echo off, the Enter was not shown; this moves the cursor past the prompt.
    WriteConsoleW(output.get(), L"\r\n", 2, &written, nullptr);
    if (g_interrupted) {
        SecureClear(line);
        *error = "interrupted";
        return false;
    }
    std::string converted = platform::ToUtf8(line);
    SecureClear(line);
    utf8->assign(converted);
    SecureClear(converted);
    return true;
}

void PrepareConsoleOutput() { SetConsoleOutputCP(CP_UTF8); }
