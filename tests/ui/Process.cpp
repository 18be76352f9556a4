/*
 * Starts a program as a child process and keeps its process handle and id so it can be waited on
 * and ended. Start quotes the path as the command line. When overrides are given, it builds a
 * sorted Unicode environment block from this process's environment plus those overrides. It closes
 * the thread handle at once, and a failed start leaves an empty object whose started() is false.
 * Moving hands the handle over and empties the source. The destructor and move assignment both end
 * a process that still runs before closing its handle.
 */
#include "tests/ui/Process.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {
namespace {

// Without a further '=', the whole entry is the name; "PATH=x" gives "PATH".
std::wstring NameOf(const std::wstring& entry) {
    // Entries such as "=C:=C:\" name hidden per-drive folders: the name
    // begins after the first character.
    return entry.substr(0, entry.find(L'=', 1));
}

// The block CreateProcessW takes: "NAME=value" entries each ended by a zero,
// then one more, sorted by name as Windows expects.
std::vector<wchar_t> EnvironmentBlock(const std::vector<std::wstring>& extra) {
    std::vector<std::wstring> entries;
    // If the own environment cannot be read, the block holds only the overrides.
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* p = own; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(own);
    }
    // Each override first drops every entry with the same name, compared without case, so a later
    // duplicate in extra wins over an earlier one.
    for (const std::wstring& added : extra) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& entry) {
                                         return lstrcmpiW(NameOf(entry).c_str(), NameOf(added).c_str()) == 0;
                                     }),
                      entries.end());
        entries.push_back(added);
    }
    // stable_sort keeps entries whose names compare equal in their current order.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return lstrcmpiW(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
    });
    std::vector<wchar_t> block;
    for (const std::wstring& entry : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    // The extra zero ends the block; Start calls this only with at least one override, so the
    // block is never that zero alone.
    block.push_back(L'\0');
    return block;
}

}  // namespace

Process::~Process() {
    Terminate();
    Close();
}

Process::Process(Process&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Terminate();
        Close();
        process_ = std::exchange(other.process_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process Process::Start(const std::wstring& exe, const std::wstring& directory,
                       const std::vector<std::wstring>& environment) {
    Process p;
    std::wstring commandLine = L"\"" + exe + L"\"";
    // CreateProcessW may write into the command line, so it gets its own writable copy.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> block;
    if (!environment.empty()) block = EnvironmentBlock(environment);
    // CREATE_UNICODE_ENVIRONMENT marks the block as wide characters; with no block, the child
    // inherits this process's environment.
    if (CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                       block.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                       directory.c_str(), &si, &pi)) {
        CloseHandle(pi.hThread);
        p.process_ = pi.hProcess;
        p.id_ = pi.dwProcessId;
    }
    return p;
}

bool Process::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

DWORD Process::WaitForExit(DWORD timeoutMs) const {
    // With no handle, or a timeout, the result is STILL_ACTIVE.
    if (!process_) return STILL_ACTIVE;
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    return code;
}

void Process::Terminate() {
    if (Running()) {
        // Exit code 99 marks a forced end; waiting up to 10 seconds lets the process be gone
        // before the caller goes on.
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 10000);
    }
}

void Process::Close() {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
    id_ = 0;
}

}  // namespace ui
