#include "platform/Process.h"

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace platform {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessIsRunning(uint32_t id) {
    if (id == 0) return false;
    // Another user's process answers EPERM: it exists all the same.
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace platform
