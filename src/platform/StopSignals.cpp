/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call of the stop callback from the event loop. The
 * handler writes one byte into a non-blocking pipe, and a socket notifier on the pipe's read end
 * drains it and calls the callback. The pipe is a file-level pair shared with the handler, so only
 * the instance that created it installs handlers and cleans up.
 */
#include "platform/StopSignals.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr std::array<int, 3> StopSignalNumbers{SIGINT, SIGTERM, SIGHUP};

std::array<int, 2> g_stopPipe{-1, -1};

void RequestStop(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(std::function<void()> onStop) : m_onStop(std::move(onStop)) {
    // A read end already open means another instance owns the pipe; returning leaves m_notifier
    // null, so Ok() is false and the destructor does nothing.
    if (g_stopPipe[0] >= 0 || ::pipe2(g_stopPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        // Signals that came together ask for one ending.
        char bytes[16];
        // The read end is non-blocking, so this loop stops once the pipe is empty instead of
        // waiting.
        while (::read(g_stopPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onStop)
            m_onStop();
    });
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : StopSignalNumbers)
        ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals() {
    if (!m_notifier)
        return;
    // Default handling comes back before the pipe closes, so a late signal never writes to a
    // closed descriptor.
    for (int number : StopSignalNumbers)
        std::signal(number, SIG_DFL);
    m_notifier.reset();
    ::close(g_stopPipe[0]);
    ::close(g_stopPipe[1]);
    g_stopPipe = {-1, -1};
}

} // namespace quorvel
