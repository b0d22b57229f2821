#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quorvel {

// SIGINT, SIGTERM and SIGHUP ask the program to end the way the user would: the handler only writes
// a byte into a pipe, and the event loop hears the pipe like any other file and calls `onStop`, so
// the files and the serial port are closed by the program's own ending. One at a time per process.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

    // False when the pipe could not be made; the signals then keep their usual effect.
    bool Ok() const { return m_notifier != nullptr; }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onStop;
};

} // namespace quorvel
