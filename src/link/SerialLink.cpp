#include "link/SerialLink.h"

#include "link/Delay.h"

namespace quorvel {

namespace {
constexpr float PortSettleSeconds = 0.5f;
constexpr const char* ChangePortHint = " You may use the Options menu to change the port.";

// Whoever may not open a serial device on Linux is nearly always missing the group that owns it
// (dialout, uucp, ...); a membership given meanwhile only counts from the next login.
std::string PermissionText(const PortDevice& device, const std::string& port) {
    std::string text = "You may not open " + device.path + " (port " + port + ").";
    if (device.group.empty())
        text += " Ask the administrator to let you read and write it.";
    else if (!device.inGroup)
        text += " It belongs to the group " + device.group + ", which this session is not a member of. " +
                "Become a member (as administrator: usermod -aG " + device.group +
                " YOUR-USER-NAME), then log out and in again.";
    else
        text += " Its permissions do not let the group " + device.group +
                " read and write it; ask the administrator to allow that.";
    return text + ChangePortHint;
}
} // namespace

SerialLink::SerialLink(SerialPort& port, Runtime& runtime, Dialogs& dialogs, std::string applicationTitle)
    : m_port(port), m_runtime(runtime), m_dialogs(dialogs), m_applicationTitle(std::move(applicationTitle)) {
    m_port.SetOnComm([this] { OnComm(); });
}

SerialLink::~SerialLink() {
    m_port.SetOnComm(nullptr);
}

std::int32_t SerialLink::ValidateCommPort(std::int16_t& iPort) {
    std::int32_t lastError = 0;
    m_lastFailure = {};
    auto step = [&](const Result& result) {
        if (result.Ok())
            return;
        Report(result, iPort);
        lastError = result.number;
        m_lastFailure = result;
    };
    // The board needs a moment between closing one port and opening the next.
    if (m_port.PortOpen()) {
        Delay(m_runtime, PortSettleSeconds);
        step(m_port.SetPortOpen(false));
    }
    m_port.SetCommPort(iPort);
    Delay(m_runtime, PortSettleSeconds);
    step(m_port.SetPortOpen(true));
    return lastError;
}

void SerialLink::Report(const Result& failure, int portNumber) {
    const std::string port = std::to_string(portNumber);
    std::string text;
    switch (failure.number) {
    case SerialError::PortInUse:
        text = "Another Program already has port " + port + " opened." +
               " Please close the other program first." + ChangePortHint;
        break;
    case SerialError::PermissionDenied:
        text = PermissionText(m_port.Device(portNumber), port);
        break;
    case SerialError::PortNotAvailable:
        text = "Comm Port " + port +
               " is not available on this computer. You may use the options menu to change the port.";
        break;
    case SerialError::PortNotOpen:
        return;
    default:
        text = "Error #: " + std::to_string(failure.number) + "  " + failure.description;
        break;
    }
    m_dialogs.MessageBox(text, m_applicationTitle, MessageButtons::Ok, MessageIcon::None);
}

void SerialLink::OnComm() {
    ReplyBytes.Clear();
    if (m_port.CommEvent() != CommEvents::Receive)
        return;
    std::vector<std::uint8_t> bytes = m_port.Input();
    if (!AwaitingReply) {
        // Whatever the board said before the program spoke to it is not a reply to anything.
        m_port.Input();
        return;
    }
    ReplyBytes.Fill(bytes);
}

} // namespace quorvel
