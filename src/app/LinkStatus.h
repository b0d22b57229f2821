#pragma once

#include "link/ChipOwner.h"
#include "link/LinkWatch.h"
#include "platform/SerialPort.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Panel 1 of the status bar. While polling runs it shows what the last tick said; while it does
// not, why not, so that "Communication Status OK" never stands there for a link nobody polls. When
// the port is not open, the device that was tried and where its name came from are added, with the
// way to choose another.
class LinkStatus {
public:
    struct Sources {
        const ChipOwner& chipOwner;
        const LinkWatch& linkWatch;
        const SerialPort& port;
        std::function<void(const std::string&)> show;
    };

    explicit LinkStatus(Sources sources) : m_s(std::move(sources)) {}

    // The text the polling tick sets after each read.
    void OnTickText(const std::string& text);
    // Polling stopped or started, or the link changed.
    void Refresh();
    // Start-up is over: from now on a stop of polling is told. Until then panel 1 is the ticks' alone.
    void Start();
    // A whole polling cycle brought no good reply (true), or the board answers again (false). The
    // ticks' texts then say which board does not answer, or, for the cycle after, that it answers.
    void OnBoardSilence(bool silent);

private:
    std::string WithPortFacts(const std::string& text) const;
    std::string WithBoardState(const std::string& text) const;

    Sources m_s;
    bool m_silent = false;
    int m_answersAgainTicks = 0; // tick texts still to say that the board answers again
    std::optional<std::string> m_tickText;
    bool m_started = false;
};

// "port 1 is not open: /dev/ttyS0 (the system's usual name for port 1). Options > Choose Port...
// picks another device."
std::string PortNotOpenText(int portNumber, const PortDevice& device);

// Why polling does not run, or nothing while it does.
std::optional<std::string> NotPollingText(ChipOwner::PollingState polling, LinkWatch::State link,
                                          const std::string& problem, int portNumber,
                                          const PortDevice& device);

// " - the board on /dev/ttyUSB0 does not answer", put after the status of each failed read while
// a whole polling cycle has brought no good reply.
std::string BoardSilentText(const std::string& devicePath);
// " - the board on /dev/ttyUSB0 answers again"
std::string BoardAnswersAgainText(const std::string& devicePath);

// The message after a reconnect that found another chip behind the board (ROM IDs as shown).
std::string DifferentChipText(const std::string& romIdBefore, const std::string& romIdNow);

} // namespace quorvel
