/*
 * Serial port driven by the virtual clock. Output records each frame with its time and asks the
 * responder for reply pieces, which are scheduled on the runtime. Each piece later passes through
 * Receive into a buffer, which raises a receive event by threshold, and Input hands the buffer
 * over. Opening depends on the open flag, the set of absent devices and any scripted open result
 * for the port number. Board builds a responder that emulates a 256-byte memory.
 */
#include "platform/ScriptedPort.h"

namespace quorvel {

Result ScriptedPort::SetPortOpen(bool open) {
    if (!open) {
        if (!m_open)
            return {SerialError::PortNotOpen, "Port not open"};
        m_open = false;
        ++m_closeCount;
        return {};
    }
    if (m_open)
        return {SerialError::PortInUse, "Port already open"};
    // Absence is checked before the scripted result, so a vanished device fails with
    // PortNotAvailable even when success is scripted.
    if (m_absent.contains(m_portNumber))
        return {SerialError::PortNotAvailable, "No such file or directory"};
    const auto found = m_openResults.find(m_portNumber);
    if (found != m_openResults.end() && !found->second.Ok())
        return found->second;
    m_open = true;
    // Bytes left from an earlier session never reach the new one.
    m_buffer.clear();
    m_openedPorts.push_back(m_portNumber);
    return {};
}

PortDevice ScriptedPort::Device(int portNumber) const {
    const auto found = m_devices.find(portNumber);
    return found != m_devices.end() ? found->second : PortDevice(DefaultPortDevice(portNumber));
}

void ScriptedPort::Vanish() {
    m_absent.insert(m_portNumber);
    if (!m_open)
        return;
    m_open = false;
    m_buffer.clear();
    NotifyVanished();
}

Result ScriptedPort::Output(const Bytes& bytes) {
    if (!m_open)
        return {SerialError::PortNotOpen, "Port not open"};
    m_frames.push_back({m_runtime.NowSeconds(), bytes});
    // Posted with zero delay, the Send event reaches the code under test on its next processing of
    // events, not inside Output. It needs a non-zero SThreshold.
    if (m_sendNotifications && m_sThreshold > 0) {
        m_runtime.ScheduleAfter(0.0, [this] {
            m_commEvent = CommEvents::Send;
            Notify();
        });
    }
    if (m_responder) {
        for (auto& piece : m_responder(bytes))
            DeliverAt(m_runtime.NowSeconds() + piece.afterSeconds, std::move(piece.bytes));
    }
    return {};
}

ScriptedPort::Bytes ScriptedPort::Input() {
    Bytes taken;
    // Swapping hands over all buffered bytes and leaves the buffer empty.
    taken.swap(m_buffer);
    return taken;
}

void ScriptedPort::DeliverAt(double atSeconds, Bytes bytes) {
    m_runtime.ScheduleAt(atSeconds, [this, bytes = std::move(bytes)] { Receive(bytes); });
}

void ScriptedPort::Receive(const Bytes& bytes) {
    // A reply scheduled before a close is dropped if it arrives while the port is closed.
    if (!m_open)
        return;
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    // With RThreshold 5, an arrival of 3 bytes raises nothing; 2 more make 5 and raise Receive. A
    // threshold of 0 raises nothing unless below-threshold notices are on.
    if (m_notifyBelowThreshold || (m_rThreshold > 0 && static_cast<int>(m_buffer.size()) >= m_rThreshold)) {
        m_commEvent = CommEvents::Receive;
        Notify();
    }
}

ScriptedPort::Responder ScriptedPort::Board(std::vector<std::uint8_t>& memory, double replyAfterSeconds) {
    return Board(
        memory,
        [&memory](int address, std::uint8_t value) { memory[static_cast<std::size_t>(address)] = value; },
        replyAfterSeconds);
}

ScriptedPort::Responder ScriptedPort::Board(std::vector<std::uint8_t>& memory, ChipWrite write,
                                            double replyAfterSeconds) {
    // 256 entries let every 8-bit address in a frame index the memory.
    memory.resize(256);
    return [&memory, write = std::move(write),
            replyAfterSeconds](const Bytes& frame) -> std::vector<ReplyPiece> {
        // Frames shorter than five bytes or not starting with 0xAA get no reply.
        if (frame.size() < 5 || frame[0] != 0xAA)
            return {};
        std::uint8_t value = 0;
        switch (frame[1]) {
        case 'P':
            value = memory[frame[2]];
            break;
        case 'Q':
            write(frame[2], frame[3]);
            value = frame[3];
            break;
        case 'R':
            break;
        default:
            return {};
        }
        // The reply echoes command and address with the value: memory[10] = 7 and frame AA 'P' 10
        // gives AA 'P' 10 07 00. 'R' answers with value 0.
        return {{replyAfterSeconds, {0xAA, frame[1], frame[2], value, 0x00}}};
    };
}

} // namespace quorvel
