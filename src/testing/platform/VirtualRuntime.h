#pragma once

#include "platform/Runtime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace quorvel {

// A runtime for tests: time only moves when the code under test waits, and every scheduled
// event (timer tick, reply byte, scripted click) runs at its exact virtual time.
class VirtualRuntime final : public Runtime {
public:
    double NowSeconds() const override { return m_now; }
    void ProcessPending() override;
    void ProcessUntil(double deadlineSeconds) override;
    void ProcessUntil(double deadlineSeconds, const std::function<bool()>& finished) override;
    std::unique_ptr<Timer> CreateTimer() override;

    // Runs `action` when virtual time reaches `atSeconds` (events at equal times run in order).
    void ScheduleAt(double atSeconds, std::function<void()> action);
    void ScheduleAfter(double delaySeconds, std::function<void()> action) {
        ScheduleAt(m_now + delaySeconds, std::move(action));
    }
    // Lets virtual time pass as an idle event loop would.
    void Advance(double seconds) { ProcessUntil(m_now + seconds); }
    // How often the code under test asked for pending events to be handled.
    std::uint64_t ProcessPendingCalls() const { return m_processPendingCalls; }

private:
    friend class VirtualTimer;
    using Key = std::pair<double, std::uint64_t>;
    std::uint64_t Schedule(double atSeconds, std::function<void()> action);
    void Cancel(std::uint64_t id);
    bool RunNextDueBy(double deadlineSeconds);

    double m_now = 1000.0;
    std::uint64_t m_nextSequence = 0;
    std::uint64_t m_processPendingCalls = 0;
    std::map<Key, std::function<void()>> m_events;
};

} // namespace quorvel
