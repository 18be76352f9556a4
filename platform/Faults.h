// Fault injection for tests: makes the platform layer fail writes or report
// a chosen amount of free space, as a full or failing drive would.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
namespace faults {

// The n-th write operation from now (1-based) and all after it fail as on a
// full drive. Write, Flush and ReplaceAtomically each count as one operation.
void FailWritesFrom(long n);
// Only the n-th write operation from now fails, as a passing fault would.
void FailOnlyWrite(long n);
// The process ends at once, without any clean-up, when it reaches the n-th
// write operation from now, as if it had been killed just before it.
void ExitAtWrite(long n);
// Runs `action` once, just before the n-th write operation from now: a test
// makes the drive vanish there. The write then goes ahead against what is left.
void AtWrite(long n, std::function<void()> action);
// From now on every write to a file under `folder` fails, and other files
// are written as before: the drive is gone, the computer's disk is not.
void FailWritesUnder(const std::u16string& folder);
// Reports `bytes` free on every volume; negative turns the override off.
void SetFreeBytes(long long bytes);
// Makes every file mapping fail, as when the address space is exhausted.
void DenyMappings(bool deny);
bool MappingsDenied();
void Reset();
// How many write operations have run since the last Reset.
long WriteCount();

// For the backends: false when this write operation, on the file at `path`,
// must fail.
bool AllowWrite(const std::u16string& path);
bool FreeBytesOverride(uint64_t* bytes);

}  // namespace faults
}  // namespace platform
