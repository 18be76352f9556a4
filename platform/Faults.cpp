/*
 * Keeps the test's fault settings in process-wide state that the backends consult through
 * AllowWrite and FreeBytesOverride. Each write setter restarts the write count at zero, so its n
 * counts from that call. AllowWrite advances the count once per operation, then checks a forced
 * exit, a one-time action, a failing folder and the failure threshold, in that order. Reset turns
 * every setting off.
 */
#include "platform/Faults.h"

#include <atomic>
#include <cstdlib>

#include "platform/FileSystem.h"

namespace platform {
namespace faults {
namespace {
std::atomic<long> g_failFrom{-1};
std::atomic<bool> g_failOnce{false};
std::atomic<long> g_writes{0};
std::atomic<long long> g_freeBytes{-1};
std::atomic<bool> g_denyMappings{false};
std::atomic<long> g_exitAt{-1};
std::atomic<long> g_actionAt{-1};
std::function<void()> g_action;  // set before the job starts, run by its one worker
std::u16string g_goneFolder;     // likewise
}  // namespace

void AtWrite(long n, std::function<void()> action) {
    g_writes = 0;
    g_action = std::move(action);
    g_actionAt = n;
}

// The exit code of a process ended by ExitAtWrite.
constexpr int kKilledExitCode = 77;

void ExitAtWrite(long n) {
    g_writes = 0;
    g_exitAt = n;
}

void FailWritesFrom(long n) {
    g_writes = 0;
    g_failOnce = false;
    g_failFrom = n;
}

void FailOnlyWrite(long n) {
    g_writes = 0;
    g_failOnce = true;
    g_failFrom = n;
}

void FailWritesUnder(const std::u16string& folder) { g_goneFolder = folder; }

void SetFreeBytes(long long bytes) { g_freeBytes = bytes; }
void DenyMappings(bool deny) { g_denyMappings = deny; }
bool MappingsDenied() { return g_denyMappings; }

void Reset() {
    g_failFrom = -1;
    g_failOnce = false;
    g_writes = 0;
    g_freeBytes = -1;
    g_denyMappings = false;
    g_exitAt = -1;
    g_actionAt = -1;
    g_action = nullptr;
    g_goneFolder.clear();
}

long WriteCount() { return g_writes; }

bool AllowWrite(const std::u16string& path) {
    const long index = ++g_writes;
    if (index == g_exitAt) EndProcessAbruptly(kKilledExitCode);
    if (index == g_actionAt && g_action) {
        // Cleared before the action runs, so a write made by the action itself cannot set it off
        // again.
        g_actionAt = -1;
        g_action();
    }
    // A path whose text begins with the folder's fails, whatever the threshold below says.
    if (!g_goneFolder.empty() && path.compare(0, g_goneFolder.size(), g_goneFolder) == 0) return false;
    const long from = g_failFrom;
    if (from < 0 || index < from) return true;
    // From the threshold on, FailWritesFrom fails every write, while with FailOnlyWrite(3) writes
    // 1 and 2 pass, 3 fails and 4 onward pass again.
    return g_failOnce && index > from;
}

bool FreeBytesOverride(uint64_t* bytes) {
    const long long value = g_freeBytes;
    if (value < 0) return false;
    *bytes = static_cast<uint64_t>(value);
    return true;
}

}  // namespace faults
}  // namespace platform
