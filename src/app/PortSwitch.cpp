#include "app/PortSwitch.h"

#include "app/Settings.h"
#include "link/Delay.h"

namespace quorvel {

namespace {
// The board needs a moment on the new port before it answers reliably, and again after the ROM ID.
constexpr float SettleBeforeRomIdSeconds = 1.0f;
constexpr float SettleAfterRomIdSeconds = 0.5f;
} // namespace

void PortSwitch::MarkPortInUse(std::int16_t portNumber) {
    if (m_s.enablePortItems)
        m_s.enablePortItems(portNumber != 1, portNumber == 1);
}

void PortSwitch::OpenStartupPort() {
    std::int16_t port = m_s.values.CommPortNumber;
    if (m_s.comm.ValidateCommPort(port) != 0) {
        m_s.values.CommOk = false;
        return;
    }
    m_s.values.CommOk = true;
    MarkPortInUse(m_s.values.CommPortNumber);
}

void PortSwitch::ChoosePort(std::int16_t portNumber, const std::string& device) {
    // Written only once the switch has the chip: a choice refused with a beep changes nothing.
    m_s.chipOwner.RunCommand(
        [this, portNumber, device] {
            const Result written = SettingsStore(m_s.values).SavePortDevice(portNumber, device);
            if (!written.Ok()) {
                if (m_s.portChoiceNotSaved)
                    m_s.portChoiceNotSaved(portNumber, device, written);
                // As after a cancelled choice: the menu's pause ends on the port in use.
                m_s.chipOwner.RestartPollingIfScanning();
                return;
            }
            SwitchTo(portNumber);
        },
        ChipOwner::Polling::Untouched);
}

void PortSwitch::UseCommPort(std::int16_t portNumber) {
    // The switch closes the port under any exchange and waits several times; as a command of the
    // chip's owner it starts after a running tick, and anything else that wants the chip meanwhile
    // (a second switch among them) is refused. It sets the timer itself.
    m_s.chipOwner.RunCommand([this, portNumber] { SwitchTo(portNumber); }, ChipOwner::Polling::Untouched);
}

void PortSwitch::SwitchTo(std::int16_t portNumber) {
    m_s.values.PollingSuspended = true;
    if (m_s.linkWatch)
        m_s.linkWatch->Forget();
    m_s.chipOwner.PollingStateMayHaveChanged();
    if (m_s.readingsLeftBehind)
        m_s.readingsLeftBehind();
    MarkPortInUse(portNumber);

    std::int16_t port = portNumber;
    if (m_s.comm.ValidateCommPort(port) != 0) {
        // The old port is already closed; the settings keep it, so the next start tries it again.
        m_s.values.CommOk = false;
    } else {
        m_s.values.CommOk = true;
        m_s.chipOwner.PausePolling();
        const Result written = SettingsStore(m_s.values).SaveCommPort(portNumber);
        if (m_s.settingsWritten)
            m_s.settingsWritten(written);
        Delay(m_s.runtime, SettleBeforeRomIdSeconds);
        m_s.showRomId(m_s.link.ReadIDRom());
        Delay(m_s.runtime, SettleAfterRomIdSeconds);
        m_s.chipOwner.ResumePolling();
    }
    m_s.values.PollingSuspended = false;
    m_s.chipOwner.PollingStateMayHaveChanged();
}

} // namespace quorvel
