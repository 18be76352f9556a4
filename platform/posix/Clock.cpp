// POSIX clock, sleeping and events.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"

namespace platform {
namespace {

// Offset from 1601 to 1970 in 100-nanosecond units; adding it makes NowFileTime count on the same
// scale as the file times the file layer reports.
constexpr uint64_t kEpochDelta100ns = 116444736000000000ull;

class PosixClock : public Clock {
public:
    uint64_t NowFileTime() override {
        // Nanoseconds since the Unix epoch divided by 100 give 100-ns ticks: one second past 1970
        // yields kEpochDelta100ns + 10000000.
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        return kEpochDelta100ns +
               static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
    }
    uint32_t TickCount() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        // Milliseconds of the monotonic clock cut to 32 bits, so the value wraps about every 49.7
        // days; differences taken in uint32_t stay correct across one wrap.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    // Without a window system there is no input to watch: the user counts as present.
    uint32_t LastInputTick() override { return TickCount(); }
};

}  // namespace

Clock& SystemClock() {
    static PosixClock clock;
    return clock;
}

void SystemSleepMs(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// One state is shared by every Event opened under the same name; signalled stays true from Set
// until Reset, so every waiter is released, not just one.
struct Event::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
};

namespace {
std::mutex g_namesMutex;
// Holds weak references only: a name's state lives while some Event holds it, and a Create after
// every holder has closed gets a fresh, unsignalled state.
std::map<std::u16string, std::weak_ptr<Event::State>> g_names;
}  // namespace

Event::Event() = default;
Event::~Event() = default;

bool Event::Create(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    // Under the table lock, Create joins the live state for the name or makes one, so it never
    // fails on this backend.
    std::shared_ptr<State> existing = g_names[name].lock();
    if (!existing) {
        existing = std::make_shared<State>();
        g_names[name] = existing;
    }
    state_ = existing;
    return true;
}

void Event::Close() { state_.reset(); }
bool Event::IsOpen() const { return state_ != nullptr; }

void Event::Set() {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->signalled = true;
    state_->changed.notify_all();
}

void Event::Reset() {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->signalled = false;
}

bool Event::Wait(uint32_t milliseconds) {
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    // The predicate returns at once if already signalled and ignores spurious wakeups; true only
    // when signalled before the timeout.
    return state_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [this] { return state_->signalled; });
}

}  // namespace platform
