#pragma once

#include "platform/Runtime.h"

#include <QElapsedTimer>

namespace quorvel {

// The real UI thread: Qt's event loop and a monotonic clock.
class QtRuntime final : public Runtime {
public:
    QtRuntime();
    double NowSeconds() const override;
    void ProcessPending() override;
    void ProcessUntil(double deadlineSeconds) override;
    void ProcessUntil(double deadlineSeconds, const std::function<bool()>& finished) override;
    std::unique_ptr<Timer> CreateTimer() override;

private:
    QElapsedTimer m_clock;
};

} // namespace quorvel
