#include "app/PortSwitch.h"

#include "app/Settings.h"
#include "link/Delay.h"
#include "platform/Profile.h"

#include <QAction>

namespace quorvel {

namespace {
// The board needs a moment on the new port before it answers reliably, and again after the ROM ID.
constexpr float SettleBeforeRomIdSeconds = 1.0f;
constexpr float SettleAfterRomIdSeconds = 0.5f;
} // namespace

void PortSwitch::MarkPortInUse(std::int16_t portNumber) {
    m_s.useComm1.setEnabled(portNumber != 1);
    m_s.useComm2.setEnabled(portNumber == 1);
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
    if (m_switching)
        return;
    const std::string key = std::to_string(portNumber);
    profile::WriteString(settings::SectionPorts, key.c_str(), device.c_str(), m_s.values.IniFileName);
    UseCommPort(portNumber);
}

void PortSwitch::UseCommPort(std::int16_t portNumber) {
    // The switch waits several times; a second switch started from one of those waits would close
    // the port under the first and report the first's open as a clash. It is dropped instead.
    if (m_switching)
        return;
    m_switching = true;
    m_s.values.PollingSuspended = true;
    MarkPortInUse(portNumber);

    std::int16_t port = portNumber;
    if (m_s.comm.ValidateCommPort(port) != 0) {
        // The old port is already closed; the settings keep it, so the next start tries it again.
        m_s.values.CommOk = false;
    } else {
        m_s.values.CommOk = true;
        m_s.values.CommPortNumber = portNumber;
        m_s.polling.Timer1().SetEnabled(false);
        const std::string number = std::to_string(portNumber);
        profile::WriteString(settings::SectionSystem, settings::KeyCommPort, number.c_str(),
                             m_s.values.IniFileName);
        Delay(m_s.runtime, SettleBeforeRomIdSeconds);
        m_s.showRomId(m_s.link.ReadIDRom());
        Delay(m_s.runtime, SettleAfterRomIdSeconds);
        if (m_s.polling.ScanChecked())
            m_s.polling.Timer1().SetEnabled(true);
    }
    m_s.values.PollingSuspended = false;
    m_switching = false;
}

} // namespace quorvel
