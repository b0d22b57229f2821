#include "app/LinkStatus.h"

#include "app/ChoosePortDialog.h"
#include "monitor/PollingCycle.h"
#include "monitor/PollingSequence.h"

namespace quorvel {

namespace {
constexpr const char* Separator = " - ";
constexpr const char* ChoosePortHint = "Options > Choose Port... picks another device.";
// How long "answers again" stays: the ticks of one polling cycle.
constexpr int AnswersAgainTicks = PollingSequence::StepsPerCycle;

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}
} // namespace

std::string DifferentChipText(const std::string& romIdBefore, const std::string& romIdNow) {
    return "The link is back, but a different chip is connected now: its ROM ID is " +
           WithoutTrailingBlanks(romIdNow) + ", before the link was lost it was " +
           WithoutTrailingBlanks(romIdBefore) + ". The readings from now on are this chip's.";
}

std::string BoardSilentText(const std::string& devicePath) {
    return std::string(Separator) + "the board on " + devicePath + " does not answer";
}

std::string BoardAnswersAgainText(const std::string& devicePath) {
    return std::string(Separator) + "the board on " + devicePath + " answers again";
}

std::string PortNotOpenText(int portNumber, const PortDevice& device) {
    // A setting that is not a number makes port 0; no device was tried for it.
    if (portNumber < 1)
        return "port " + std::to_string(portNumber) + " is not open: port numbers start at 1. " +
               ChoosePortHint;
    return "port " + std::to_string(portNumber) + " is not open: " + device.path + " (" +
           DeviceNameOrigin(device, portNumber) + "). " + ChoosePortHint;
}

std::optional<std::string> NotPollingText(ChipOwner::PollingState polling, LinkWatch::State link,
                                          const std::string& problem, int portNumber,
                                          const PortDevice& device) {
    using State = ChipOwner::PollingState;
    const std::string port = device.path + " (port " + std::to_string(portNumber) + ")";
    switch (polling) {
    case State::LinkDown:
        switch (link) {
        case LinkWatch::State::CannotOpen:
            return "Link down: " + port + " is back but does not open (" + problem +
                   "); trying again every second.";
        case LinkWatch::State::Silent:
            return "Link down: " + port +
                   " is back but the board does not answer; trying again every second.";
        default:
            return "Link down: " + port + " has gone away; polling resumes by itself when it is back.";
        }
    case State::Switching:
        return std::string("Switching the port...");
    case State::Command:
        return std::string("Polling paused while a command uses the chip");
    case State::ScanOff:
        return std::string("Polling off: Scan is not ticked");
    case State::Paused:
        return std::string("Polling paused by the menu; it resumes when the pointer is over the window");
    case State::Running:
        break;
    }
    return std::nullopt;
}

std::string LinkStatus::WithPortFacts(const std::string& text) const {
    if (m_s.port.PortOpen())
        return text;
    const int portNumber = m_s.port.CommPort();
    return text + Separator + PortNotOpenText(portNumber, m_s.port.Device(portNumber));
}

std::string LinkStatus::WithBoardState(const std::string& text) const {
    // Without a port there is no board to speak of; the port's own facts follow.
    if (!m_s.port.PortOpen())
        return text;
    const std::string& device = m_s.port.Device(m_s.port.CommPort()).path;
    if (m_silent)
        return text + BoardSilentText(device);
    if (m_answersAgainTicks > 0)
        return text + BoardAnswersAgainText(device);
    return text;
}

void LinkStatus::OnBoardSilence(bool silent) {
    m_silent = silent;
    m_answersAgainTicks = silent ? 0 : AnswersAgainTicks;
}

void LinkStatus::OnTickText(const std::string& text) {
    // A tick that was already running when polling stopped (a menu opened, the device went away
    // under it) ends after that; what it read last must neither cover why polling stopped nor
    // come back when polling resumes.
    if (m_started && m_s.chipOwner.CurrentPollingState() != ChipOwner::PollingState::Running)
        return;
    m_tickText = text;
    if (m_s.show)
        m_s.show(WithPortFacts(WithBoardState(text)));
    if (m_answersAgainTicks > 0)
        --m_answersAgainTicks;
}

void LinkStatus::Start() {
    m_started = true;
    Refresh();
}

void LinkStatus::Refresh() {
    if (!m_started || !m_s.show)
        return;
    const ChipOwner::PollingState polling = m_s.chipOwner.CurrentPollingState();
    const int portNumber = m_s.port.CommPort();
    const std::optional<std::string> reason =
        NotPollingText(polling, m_s.linkWatch.CurrentState(), m_s.linkWatch.Problem(), portNumber,
                       m_s.port.Device(portNumber));
    if (!reason) {
        // Running again. Without a port every read fails, which is what the next tick will say;
        // otherwise the last tick's word stands until the next tick has its own.
        if (!m_s.port.PortOpen())
            m_s.show(WithPortFacts(*ResultStatusText(ResultCode::NoReply)));
        else if (m_tickText)
            m_s.show(WithBoardState(*m_tickText));
        return;
    }
    // A link that is down or a port being opened says all there is about the port already, and
    // what the ticks said before belongs to the port as it was.
    const bool aboutThePort =
        polling == ChipOwner::PollingState::LinkDown || polling == ChipOwner::PollingState::Switching;
    if (aboutThePort) {
        m_tickText.reset();
        m_silent = false;
        m_answersAgainTicks = 0;
    }
    m_s.show(aboutThePort ? *reason : WithPortFacts(*reason));
}

} // namespace quorvel
