#include "link/LinkWatch.h"

namespace quorvel {

LinkWatch::LinkWatch(Services services, Events events)
    : m_s(services), m_events(std::move(events)), m_check(m_s.runtime.CreateTimer()) {
    m_check->SetInterval(CheckIntervalMilliseconds);
    m_check->SetOnTick([this] { Check(); });
    m_s.comm.Port().SetOnVanished([this] { OnVanished(); });
    m_s.comm.Port().SetOnDeviceMayBeBack([this] {
        if (m_state != State::Up)
            Check();
    });
}

LinkWatch::~LinkWatch() {
    m_s.comm.Port().SetOnVanished(nullptr);
    m_s.comm.Port().SetOnDeviceMayBeBack(nullptr);
    m_check->SetOnTick(nullptr);
}

void LinkWatch::SetState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    if (m_events.stateChanged)
        m_events.stateChanged();
}

void LinkWatch::OnVanished() {
    // Polling stops here, also in the middle of a tick: the rest of that tick finds no port and
    // ends after its waits, and no further tick starts until the board answers again.
    m_problem.clear();
    m_s.chipOwner.SetLinkDown(true);
    SetState(State::Gone);
    // Where the platform can, a device that appears is noticed at once; the regular look is for
    // the rest (a node that is there but not yet ours, a board that does not answer yet).
    m_s.comm.Port().WatchForDevice(m_s.comm.Port().CommPort(), true);
    m_check->SetEnabled(true);
}

void LinkWatch::StopWatching() {
    m_check->SetEnabled(false);
    m_s.comm.Port().WatchForDevice(m_s.comm.Port().CommPort(), false);
}

void LinkWatch::Forget() {
    StopWatching();
    m_problem.clear();
    if (m_s.chipOwner.LinkDown())
        m_s.chipOwner.SetLinkDown(false);
    SetState(State::Up);
}

void LinkWatch::Check() {
    // A command cut by the unplug runs to its end first (it stops at its first write without a
    // reply); the board is not woken under it.
    if (m_s.chipOwner.TickRunning() || m_s.chipOwner.CommandActive())
        return;
    // The look that costs next to nothing: is the device node there at all?
    if (m_state == State::Gone && !m_s.comm.Port().DevicePresent(m_s.comm.Port().CommPort()))
        return;
    // Nothing else holds the chip, so the command runs at once; the window hears of the new ROM ID
    // only after it, so that whatever it shows does not hold up the polling.
    std::optional<RomIdReading> romId;
    m_s.chipOwner.RunCommand([this, &romId] { romId = Reconnect(); }, ChipOwner::Polling::Untouched);
    if (romId && m_events.reconnected)
        m_events.reconnected(*romId);
}

std::optional<RomIdReading> LinkWatch::Reconnect() {
    SerialPort& port = m_s.comm.Port();
    if (!port.PortOpen()) {
        const Result opened = port.SetPortOpen(true);
        if (!opened.Ok()) {
            // Often only for a moment: the system may still be setting the new node's owner.
            m_problem = opened.description;
            SetState(opened.number == SerialError::PortNotAvailable ? State::Gone : State::CannotOpen);
            return std::nullopt;
        }
        m_problem.clear();
    }
    // Woken as at start-up. A board that does not answer (switched off behind a live adapter) is
    // tried again at the next look; the port stays open meanwhile.
    m_s.link.SendCommandR();
    const std::int16_t woken = m_s.link.SendCommandR();
    if (!port.PortOpen())
        return std::nullopt; // gone again while waking; OnVanished has said so
    if (woken != ResultCode::InSync) {
        SetState(State::Silent);
        return std::nullopt;
    }
    const RomIdReading romId = m_s.link.ReadIDRom();
    if (!port.PortOpen())
        return std::nullopt;
    if (!romId.Valid()) {
        // A byte whose reply was lost, or that came wrong, would make the ROM ID look like another
        // chip's; the board is not answering reliably yet, and the next look reads it again.
        SetState(State::Silent);
        return std::nullopt;
    }
    StopWatching();
    m_s.chipOwner.SetLinkDown(false);
    m_s.chipOwner.ResumePolling();
    SetState(State::Up);
    return romId;
}

} // namespace quorvel
