/*
 * Waits out a run's length as a chain of single-shot steps of at most a day towards one precise
 * deadline, calling onEnd once that deadline has passed.
 */
#include "RunDuration.h"

#include <algorithm>

namespace quorvel {
namespace {
constexpr std::chrono::milliseconds LongestStep = std::chrono::hours(24);
} // namespace

RunDuration::RunDuration(std::chrono::milliseconds duration, std::function<void()> onEnd)
    : m_deadline(duration, Qt::PreciseTimer), m_onEnd(std::move(onEnd)) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_deadline.hasExpired())
            m_onEnd();
        else
            Arm();
    });
    Arm();
}

std::chrono::milliseconds RunDuration::ArmedStep() const {
    return m_timer.intervalAsDuration();
}

void RunDuration::Arm() {
    // A negative remaining time becomes zero, so the next step fires at once and ends the run.
    const std::chrono::milliseconds remaining(std::max<qint64>(m_deadline.remainingTime(), 0));
    m_timer.start(std::min(remaining, LongestStep));
}

} // namespace quorvel
