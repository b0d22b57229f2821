#pragma once

#include <functional>
#include <memory>

namespace quorvel {

// A timer with a millisecond interval whose ticks are events on the UI thread.
// Ticks are only delivered while events are processed, never in the middle of a handler.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    void SetOnTick(std::function<void()> handler) { m_onTick = std::move(handler); }

protected:
    void Fire() {
        if (m_onTick)
            m_onTick();
    }

private:
    std::function<void()> m_onTick;
};

// The clock and the event loop of the single UI thread. Waits are measured on a monotonic
// clock; the Qt implementation blocks in the event loop until the deadline instead of spinning,
// the virtual one (tests) jumps from one scheduled event to the next.
class Runtime {
public:
    virtual ~Runtime() = default;
    // Monotonic seconds since an arbitrary origin.
    virtual double NowSeconds() const = 0;
    // Lets the user interface handle what is pending now, once, without waiting.
    virtual void ProcessPending() = 0;
    // Handles events as they come until the monotonic clock reaches the deadline.
    virtual void ProcessUntil(double deadlineSeconds) = 0;
    // The same, but returns as soon as `finished` holds after an event was handled (or at once
    // when it holds already). The wait still sleeps between events: nothing polls `finished`.
    virtual void ProcessUntil(double deadlineSeconds, const std::function<bool()>& finished) = 0;
    virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

} // namespace quorvel
