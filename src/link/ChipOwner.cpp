#include "link/ChipOwner.h"

#include <utility>

namespace quorvel {

ChipOwner::ChipOwner(Runtime& runtime, Dialogs& dialogs, const ProgramValues& values, const ScanState& scan)
    : m_dialogs(dialogs), m_values(values), m_scan(scan), m_timer(runtime.CreateTimer()) {
    m_timer->SetInterval(PollingIntervalMilliseconds);
    m_timer->SetOnTick([this] { OnPollingTimer(); });
}

ChipOwner::~ChipOwner() {
    m_timer->SetOnTick(nullptr);
}

void ChipOwner::PausePolling() {
    m_timer->SetEnabled(false);
    PollingStateMayHaveChanged();
}

void ChipOwner::ResumePolling() {
    m_timer->SetEnabled(m_scan.ScanChecked() && !m_linkDown);
    PollingStateMayHaveChanged();
}

void ChipOwner::RestartPollingIfScanning() {
    if (m_scan.ScanChecked() && !m_linkDown)
        m_timer->SetEnabled(true);
    PollingStateMayHaveChanged();
}

void ChipOwner::SetLinkDown(bool down) {
    m_linkDown = down;
    if (down)
        m_timer->SetEnabled(false);
    PollingStateMayHaveChanged();
}

ChipOwner::PollingState ChipOwner::CurrentPollingState() const {
    if (m_linkDown)
        return PollingState::LinkDown;
    if (m_values.PollingSuspended)
        return PollingState::Switching;
    if (m_command == CommandState::Running)
        return PollingState::Command;
    if (!m_scan.ScanChecked())
        return PollingState::ScanOff;
    if (!m_timer->Enabled())
        return PollingState::Paused;
    return PollingState::Running;
}

void ChipOwner::PollingStateMayHaveChanged() {
    const PollingState state = CurrentPollingState();
    if (state == m_reportedState)
        return;
    m_reportedState = state;
    if (m_onStateChanged)
        m_onStateChanged();
}

bool ChipOwner::RunCommand(std::function<void()> command, Polling polling) {
    if (m_command != CommandState::None) {
        m_dialogs.Beep();
        return false;
    }
    if (m_tickRunning) {
        // The tick is inside one of its reply waits: the command's first frame would be answered
        // into the tick's reply list. It goes out once the tick is done.
        m_command = CommandState::Waiting;
        m_waiting = std::move(command);
        m_waitingPolling = polling;
        return true;
    }
    Run(command, polling);
    return true;
}

void ChipOwner::Run(const std::function<void()>& command, Polling polling) {
    m_command = CommandState::Running;
    if (polling == Polling::Paused)
        PausePolling();
    PollingStateMayHaveChanged();
    command();
    m_command = CommandState::None;
    if (polling == Polling::Paused)
        ResumePolling();
    PollingStateMayHaveChanged();
}

void ChipOwner::OnPollingTimer() {
    // A tick that falls due inside a tick's or a command's waits is skipped, not put off: the next
    // one comes 200 ms later anyway. While the port is being switched there is no port to poll.
    if (m_tickRunning || m_command != CommandState::None || m_values.PollingSuspended || m_linkDown ||
        !m_tick)
        return;
    m_tickRunning = true;
    m_tick();
    if (m_afterTick)
        m_afterTick();
    m_tickRunning = false;
    if (m_command == CommandState::Waiting) {
        const std::function<void()> command = std::exchange(m_waiting, nullptr);
        Run(command, m_waitingPolling);
    }
}

} // namespace quorvel
