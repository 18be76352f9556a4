// A manual-reset event. Events of the same name within the process (and on
// Windows across processes) are one object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Event {
public:
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Creates the event not signalled, or opens the existing one of that name.
    bool Create(const std::u16string& name);
    void Close();
    bool IsOpen() const;
    void Set();
    void Reset();
    // True when signalled within the time.
    bool Wait(uint32_t milliseconds);

    struct State;  // defined by each backend

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
