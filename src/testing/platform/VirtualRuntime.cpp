/*
 * Runs tests on a virtual clock. Events sit in a map keyed by (time, sequence), so they run in
 * time order, and in scheduling order at equal times. RunNextDueBy takes the earliest due event
 * and moves time forward to it. ProcessPending and both ProcessUntil overloads drive it. Virtual
 * timers re-schedule themselves on each tick and are stopped by cancelling their event id.
 */
#include "platform/VirtualRuntime.h"

#include <cmath>

namespace quorvel {

class VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(VirtualRuntime& runtime) : m_runtime(runtime) {}
    // Cancelling on destruction keeps a pending tick from calling into a destroyed timer.
    ~VirtualTimer() override { Disarm(); }

    void SetInterval(int milliseconds) override {
        m_intervalMs = milliseconds;
        // Changing the interval of a running timer restarts its countdown from now.
        if (m_enabled) {
            Disarm();
            Arm();
        }
    }
    int Interval() const override { return m_intervalMs; }
    void SetEnabled(bool enabled) override {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        if (enabled)
            Arm();
        else
            Disarm();
    }
    bool Enabled() const override { return m_enabled; }

private:
    void Arm() {
        // A zero interval never ticks, as with the classic timer control.
        if (m_intervalMs <= 0)
            return;
        m_armed = true;
        // The next tick is scheduled before Fire, so a handler that disables the timer cancels it.
        // Ticks follow at intervals from the time each one ran.
        m_id = m_runtime.Schedule(m_runtime.NowSeconds() + m_intervalMs / 1000.0, [this] {
            m_armed = false;
            Arm();
            Fire();
        });
    }
    void Disarm() {
        if (m_armed)
            m_runtime.Cancel(m_id);
        m_armed = false;
    }

    VirtualRuntime& m_runtime;
    int m_intervalMs = 0;
    bool m_enabled = false;
    bool m_armed = false;
    std::uint64_t m_id = 0;
};

std::uint64_t VirtualRuntime::Schedule(double atSeconds, std::function<void()> action) {
    const std::uint64_t id = m_nextSequence++;
    m_events.emplace(Key{atSeconds, id}, std::move(action));
    return id;
}

void VirtualRuntime::Cancel(std::uint64_t id) {
    // The map is ordered by time, not id, so finding an id means a linear scan; an unknown or
    // already-run id changes nothing.
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->first.second == id) {
            m_events.erase(it);
            return;
        }
    }
}

void VirtualRuntime::ScheduleAt(double atSeconds, std::function<void()> action) {
    Schedule(atSeconds, std::move(action));
}

bool VirtualRuntime::RunNextDueBy(double deadlineSeconds) {
    if (m_events.empty())
        return false;
    auto first = m_events.begin();
    if (first->first.first > deadlineSeconds)
        return false;
    // The max keeps time from going back when an event was scheduled for a past time.
    m_now = std::max(m_now, first->first.first);
    // The action is moved out and erased before it runs, so it can schedule or cancel events
    // without breaking the iterator.
    auto action = std::move(first->second);
    m_events.erase(first);
    action();
    return true;
}

void VirtualRuntime::ProcessPending() {
    ++m_processPendingCalls;
    // Only what is due now; events scheduled by these handlers for the same instant wait for the
    // next call, as freshly posted events do in a real event loop.
    const std::uint64_t limit = m_nextSequence;
    while (!m_events.empty()) {
        auto first = m_events.begin();
        if (first->first.first > m_now || first->first.second >= limit)
            break;
        auto action = std::move(first->second);
        m_events.erase(first);
        action();
    }
}

void VirtualRuntime::ProcessUntil(double deadlineSeconds) {
    while (RunNextDueBy(deadlineSeconds)) {
    }
    // Time reaches the deadline even when the queue empties earlier.
    m_now = std::max(m_now, deadlineSeconds);
}

void VirtualRuntime::ProcessUntil(double deadlineSeconds, const std::function<bool()>& finished) {
    // Time stops at the event that finished the wait, as a real wait returns right after it.
    while (!finished()) {
        // If the condition never becomes true, time ends at the deadline.
        if (!RunNextDueBy(deadlineSeconds)) {
            m_now = std::max(m_now, deadlineSeconds);
            return;
        }
    }
}

std::unique_ptr<Timer> VirtualRuntime::CreateTimer() {
    return std::make_unique<VirtualTimer>(*this);
}

} // namespace quorvel
