// A program under test, started as a separate process and driven only from
// outside, as a person would.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    // Starts `exe` with `directory` as its working directory, in this
    // process's environment plus the "NAME=value" entries of `environment`
    // (which replace variables of the same name).
    static Process Start(const std::wstring& exe, const std::wstring& directory,
                         const std::vector<std::wstring>& environment = {});

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    bool Running() const;
    // The exit code once the process has ended within `timeoutMs`;
    // STILL_ACTIVE if it is still running.
    DWORD WaitForExit(DWORD timeoutMs = 15000) const;
    // Ends the process if it still runs, and waits for it to be gone, so the
    // next start finds no single-instance event left behind.
    void Terminate();

private:
    void Close();

    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

}  // namespace ui
