#pragma once

#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace quorvel {

// Ends a run after --duration. A Qt timer holds at most about 24.8 days in its milliseconds, and a
// longer wait given to it wraps round (30 days never ended, 50 days ended after 7 hours), so the
// wait is made of steps of at most a day towards one deadline.
class RunDuration {
public:
    RunDuration(std::chrono::milliseconds duration, std::function<void()> onEnd);

    // The step the timer waits now; for tests.
    std::chrono::milliseconds ArmedStep() const;

private:
    void Arm();

    QDeadlineTimer m_deadline;
    QTimer m_timer;
    std::function<void()> m_onEnd;
};

} // namespace quorvel
