// Win32 clock, sleeping and named events.
#include <windows.h>

#include <cwchar>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"

namespace platform {
namespace {

class WinClock : public Clock {
public:
    uint64_t NowFileTime() override {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    }
    uint32_t TickCount() override { return GetTickCount(); }
    uint32_t LastInputTick() override {
        // Test seam: Wine records no input from a test driving the windows
        // with messages, so a test can say how long ago the last input was.
        wchar_t idleMs[16];
        DWORD length = GetEnvironmentVariableW(L"VAULTKEEP_IDLE_TEST", idleMs, 16);
        if (length > 0 && length < 16) return GetTickCount() - wcstoul(idleMs, nullptr, 10);
        LASTINPUTINFO info = {sizeof info, 0};
        return GetLastInputInfo(&info) ? info.dwTime : GetTickCount();
    }
};

}  // namespace

Clock& SystemClock() {
    static WinClock clock;
    return clock;
}

void SystemSleepMs(uint32_t milliseconds) { ::Sleep(milliseconds); }

struct Event::State {
    KernelHandle handle;
};

Event::Event() = default;
Event::~Event() = default;

bool Event::Create(const std::u16string& name) {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, W(name));
    if (!handle) return false;
    state_ = std::make_shared<State>();
    state_->handle.reset(handle);
    return true;
}

void Event::Close() { state_.reset(); }
bool Event::IsOpen() const { return state_ != nullptr; }
void Event::Set() {
    if (state_) SetEvent(state_->handle.get());
}
void Event::Reset() {
    if (state_) ResetEvent(state_->handle.get());
}
bool Event::Wait(uint32_t milliseconds) {
    return state_ && WaitForSingleObject(state_->handle.get(), milliseconds) == WAIT_OBJECT_0;
}

}  // namespace platform
