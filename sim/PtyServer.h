#pragma once

#include "Board.h"
#include "Chip.h"
#include "Options.h"
#include "PseudoTerminal.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

namespace quorvel::sim {

// quorvel-sim's main loop: one thread sleeping in ppoll until the host sends bytes, a reply falls due,
// a partial frame goes stale or the idle timeout passes; the chip's clock follows the wall clock
// times the speed factor on every wake-up.
class PtyServer {
public:
    explicit PtyServer(SimOptions options);

    // Loads the state file, opens the pseudo-terminal and makes the link.
    bool Start(std::string& error);
    const std::string& DevicePath() const { return m_terminal.DevicePath(); }
    std::uint64_t FramesReceived() const { return m_board.FramesReceived(); }

    // Serves until a shutdown signal or until the board vanishes for good, then saves the state, removes the
    // link and closes the device. Returns the process exit code.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    std::int64_t NowMilliseconds() const;
    void AdvanceChip(std::int64_t nowMilliseconds);
    void ReadFromHost(std::int64_t nowMilliseconds);
    void WriteDueBytes(std::int64_t nowMilliseconds);
    int PollTimeoutMilliseconds(std::int64_t nowMilliseconds) const;
    void PersistStateIfChanged();
    void PersistState();
    bool ReadyToVanish(std::int64_t nowMilliseconds);
    // The vanished board comes back after the set time; false when it cannot (or a signal came).
    bool UnplugAndReturn();
    void Finish();

    SimOptions m_options;
    Chip m_chip;
    Board m_board;
    PseudoTerminal m_terminal;
    DeviceLink m_link;
    std::deque<Transmission> m_outgoing;
    Clock::time_point m_start;
    std::int64_t m_chipMilliseconds = 0;
    std::int64_t m_hangupUntilMilliseconds = 0;
    std::int64_t m_vanishStartMilliseconds = -1;
    std::uint64_t m_savedFlashGeneration = 0;
};

} // namespace quorvel::sim
