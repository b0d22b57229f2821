#include "platform/QtRuntime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace quorvel {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Fire(); });
    }
    void SetInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    int Interval() const override { return m_timer.interval(); }
    void SetEnabled(bool enabled) override {
        if (enabled == m_timer.isActive())
            return;
        if (enabled)
            m_timer.start();
        else
            m_timer.stop();
    }
    bool Enabled() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

QtRuntime::QtRuntime() {
    m_clock.start();
}

double QtRuntime::NowSeconds() const {
    return static_cast<double>(m_clock.nsecsElapsed()) * 1e-9;
}

void QtRuntime::ProcessPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtRuntime::ProcessUntil(double deadlineSeconds) {
    // Sleep inside the event loop until either an event arrives or the deadline passes; handlers
    // (timer ticks, serial notifications, clicks) run meanwhile, and the CPU stays idle.
    while (true) {
        const double remaining = deadlineSeconds - NowSeconds();
        if (remaining <= 0.0)
            return;
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        wake.start(static_cast<int>(std::ceil(remaining * 1000.0)));
        loop.exec(QEventLoop::AllEvents);
    }
}

void QtRuntime::ProcessUntil(double deadlineSeconds, const std::function<bool()>& finished) {
    // One batch of events at a time, blocking until something happens, so the condition is looked
    // at after every handler that could have changed it and never in a loop of its own. The wake-up
    // timer guarantees an event at the deadline; it is armed again should it fire a little early.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!finished()) {
        const double remaining = deadlineSeconds - NowSeconds();
        if (remaining <= 0.0)
            return;
        if (!wake.isActive())
            wake.start(static_cast<int>(std::ceil(remaining * 1000.0)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

std::unique_ptr<Timer> QtRuntime::CreateTimer() {
    return std::make_unique<QtTimer>();
}

} // namespace quorvel
