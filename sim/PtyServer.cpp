#include "PtyServer.h"

#include "ShutdownSignal.h"
#include "StateFile.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace quorvel::sim {

namespace {
// With nothing to do the loop still wakes now and then to move the chip's clock on.
constexpr int kIdleWakeMilliseconds = 200;
// After the host hung the device up, look again this much later rather than spin on POLLHUP.
constexpr int kHangupBackoffMilliseconds = 100;
// Before pulling the plug the board lets the host read its last reply, since a hang-up discards
// unread bytes. The kernel hands bytes from master to device a moment after the write, so the device
// showing nothing unread means "read" only once that moment has passed. A host that does not read at
// all is given up on after the limit.
constexpr int kVanishCheckMilliseconds = 10;
constexpr int kVanishMinimumGraceMilliseconds = 50;
constexpr int kVanishGraceMilliseconds = 1000;
// Replies the host does not read pile up in the device; past this, newer replies are dropped.
constexpr std::size_t kMaxQueuedTransmissions = 1024;
} // namespace

PtyServer::PtyServer(SimOptions options)
    : m_options(std::move(options)), m_chip(m_options.seed),
      m_board(m_chip, m_options.faults, m_options.seed) {
    m_chip.IgnoreWrites(m_options.ignoreWrites);
}

bool PtyServer::Start(std::string& error) {
    if (!m_options.statePath.empty()) {
        ChipMemory memory = m_chip.Memory();
        if (LoadState(m_options.statePath, memory, error) == StateLoad::Invalid)
            return false;
        m_chip.SetMemory(memory);
    }
    if (!m_terminal.Open(error))
        return false;
    if (!m_options.linkPath.empty() && !m_link.Create(m_options.linkPath, m_terminal.DevicePath(), error))
        return false;
    m_start = Clock::now();
    m_savedFlashGeneration = m_chip.FlashGeneration();
    return true;
}

std::int64_t PtyServer::NowMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}

void PtyServer::AdvanceChip(std::int64_t nowMilliseconds) {
    const auto target = static_cast<std::int64_t>(static_cast<double>(nowMilliseconds) * m_options.speed);
    if (target > m_chipMilliseconds) {
        m_chip.Advance(target - m_chipMilliseconds);
        m_chipMilliseconds = target;
    }
}

int PtyServer::PollTimeoutMilliseconds(std::int64_t nowMilliseconds) const {
    std::int64_t wake = nowMilliseconds + kIdleWakeMilliseconds;
    // A reply already due but not yet written waits for POLLOUT, not for a timeout of 0.
    if (!m_outgoing.empty() && m_outgoing.front().dueMilliseconds > nowMilliseconds)
        wake = std::min(wake, m_outgoing.front().dueMilliseconds);
    if (const auto deadline = m_board.Deadline())
        wake = std::min(wake, *deadline);
    if (m_board.Vanished())
        wake = std::min(wake, nowMilliseconds + kVanishCheckMilliseconds);
    return static_cast<int>(std::max<std::int64_t>(wake - nowMilliseconds, 0));
}

void PtyServer::ReadFromHost(std::int64_t nowMilliseconds) {
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t count = ::read(m_terminal.MasterFd(), buffer, sizeof buffer);
        if (count > 0) {
            for (Transmission& t :
                 m_board.Receive(std::span(buffer, static_cast<std::size_t>(count)), nowMilliseconds))
                if (m_outgoing.size() < kMaxQueuedTransmissions)
                    m_outgoing.push_back(std::move(t));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            m_hangupUntilMilliseconds = nowMilliseconds + kHangupBackoffMilliseconds;
        return;
    }
}

void PtyServer::WriteDueBytes(std::int64_t nowMilliseconds) {
    while (!m_outgoing.empty() && m_outgoing.front().dueMilliseconds <= nowMilliseconds) {
        std::vector<std::uint8_t>& bytes = m_outgoing.front().bytes;
        const ssize_t written = ::write(m_terminal.MasterFd(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // EAGAIN: the device's input is full because nobody reads it; try again on POLLOUT.
            // Anything else: nobody will read these bytes.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                m_outgoing.pop_front();
            return;
        }
        bytes.erase(bytes.begin(), bytes.begin() + written);
        if (bytes.empty())
            m_outgoing.pop_front();
    }
}

void PtyServer::PersistState() {
    if (m_options.statePath.empty())
        return;
    std::string error;
    if (!SaveState(m_options.statePath, m_chip.Memory(), error))
        std::cerr << "quorvel-sim: cannot save state: " << error << '\n';
    m_savedFlashGeneration = m_chip.FlashGeneration();
}

void PtyServer::PersistStateIfChanged() {
    if (m_chip.FlashGeneration() != m_savedFlashGeneration)
        PersistState();
}

bool PtyServer::ReadyToVanish(std::int64_t nowMilliseconds) {
    if (!m_board.Vanished() || !m_outgoing.empty())
        return false;
    if (m_vanishStartMilliseconds < 0)
        m_vanishStartMilliseconds = nowMilliseconds;
    const std::int64_t waited = nowMilliseconds - m_vanishStartMilliseconds;
    return (waited >= kVanishMinimumGraceMilliseconds && m_terminal.UnreadByHost() == 0) ||
           waited >= kVanishGraceMilliseconds;
}

int PtyServer::Run() {
    while (!ShutdownSignal::Requested()) {
        std::int64_t now = NowMilliseconds();
        AdvanceChip(now);

        if (ReadyToVanish(now)) {
            std::cerr << "quorvel-sim: vanishing after " << m_board.FramesReceived() << " frames\n";
            if (m_options.faults.returnAfterMilliseconds <= 0 || !UnplugAndReturn())
                break;
            continue;
        }

        pollfd watch{m_terminal.MasterFd(), 0, 0};
        const bool hungUp = now < m_hangupUntilMilliseconds;
        if (!hungUp) {
            watch.events = POLLIN;
            if (!m_outgoing.empty() && m_outgoing.front().dueMilliseconds <= now)
                watch.events |= POLLOUT;
        }
        int timeout = PollTimeoutMilliseconds(now);
        if (hungUp)
            timeout = std::min<std::int64_t>(timeout, m_hangupUntilMilliseconds - now);
        const timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
        const int ready = ::ppoll(&watch, hungUp ? 0 : 1, &wait, &ShutdownSignal::WaitMask());
        if (ready < 0 && errno != EINTR) {
            std::cerr << "quorvel-sim: poll failed\n";
            break;
        }

        now = NowMilliseconds();
        AdvanceChip(now);
        if (ready > 0 && (watch.revents & POLLIN))
            ReadFromHost(now);
        else if (ready > 0 && (watch.revents & (POLLHUP | POLLERR)))
            m_hangupUntilMilliseconds = now + kHangupBackoffMilliseconds;
        m_board.Expire(now);
        // Saved before the reply goes out: a host that has its reply finds the file up to date.
        PersistStateIfChanged();
        WriteDueBytes(now);
    }
    Finish();
    return 0;
}

bool PtyServer::UnplugAndReturn() {
    // Unplugged: the device closes under the host (it sees the hang-up) and its name goes away.
    PersistState();
    m_link.Remove();
    m_terminal.Close();

    const auto back = Clock::now() + std::chrono::milliseconds(m_options.faults.returnAfterMilliseconds);
    while (!ShutdownSignal::Requested()) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(back - Clock::now()).count();
        if (left <= 0)
            break;
        const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        ::ppoll(nullptr, 0, &wait, &ShutdownSignal::WaitMask());
    }
    if (ShutdownSignal::Requested())
        return false;

    // Plugged in again: a new device, as a re-enumerated adapter gets, reached under the old name.
    std::string error;
    if (!m_terminal.Open(error) ||
        (!m_options.linkPath.empty() && !m_link.Create(m_options.linkPath, m_terminal.DevicePath(), error))) {
        std::cerr << "quorvel-sim: cannot come back: " << error << '\n';
        return false;
    }
    m_board.Return();
    m_vanishStartMilliseconds = -1;
    m_hangupUntilMilliseconds = 0;
    std::cout << m_terminal.DevicePath() << std::endl;
    std::cerr << "quorvel-sim: back at " << m_terminal.DevicePath() << '\n';
    return true;
}

void PtyServer::Finish() {
    PersistState();
    m_link.Remove();
    m_terminal.Close();
}

} // namespace quorvel::sim
