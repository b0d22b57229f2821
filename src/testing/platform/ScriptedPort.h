#pragma once

#include "platform/SerialPort.h"
#include "platform/VirtualRuntime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace quorvel {

// A serial port for tests on the virtual clock: it records every frame with the virtual time it
// left, and delivers the replies a test chooses, at the times it chooses, in pieces if asked.
class ScriptedPort final : public SerialPort {
public:
    using Bytes = std::vector<std::uint8_t>;
    struct SentFrame {
        double atSeconds;
        Bytes bytes;
    };
    struct ReplyPiece {
        double afterSeconds; // counted from the moment the frame was sent
        Bytes bytes;
    };
    // Decides the reply to each frame (an empty list: no reply).
    using Responder = std::function<std::vector<ReplyPiece>(const Bytes& frame)>;

    explicit ScriptedPort(VirtualRuntime& runtime) : m_runtime(runtime) {}

    void SetCommPort(int portNumber) override { m_portNumber = portNumber; }
    int CommPort() const override { return m_portNumber; }
    bool PortOpen() const override { return m_open; }
    Result SetPortOpen(bool open) override;
    void SetRThreshold(int bytes) override { m_rThreshold = bytes; }
    void SetSThreshold(int bytes) override { m_sThreshold = bytes; }
    Result Output(const Bytes& bytes) override;
    Bytes Input() override;
    int CommEvent() const override { return m_commEvent; }
    PortDevice Device(int portNumber) const override;
    bool DevicePresent(int portNumber) const override {
        ++m_presenceChecks;
        return !m_absent.contains(portNumber);
    }

    // --- scripting ---
    void SetResponder(Responder responder) { m_responder = std::move(responder); }
    // The result an open of this port number gives (default: success).
    void SetOpenResult(int portNumber, Result result) { m_openResults[portNumber] = std::move(result); }
    // Bytes that arrive from the line at a virtual time, whatever was sent.
    void DeliverAt(double atSeconds, Bytes bytes);
    // Raise the send notification after each frame, as the classic control does with SThreshold set.
    void SetSendNotifications(bool on) { m_sendNotifications = on; }
    // Raise a receive notification for every arrival, even below RThreshold (a serial layer that
    // reports early); lets tests reach the reply lists that are too short to hold a value.
    void SetNotifyBelowThreshold(bool on) { m_notifyBelowThreshold = on; }
    // What Device(portNumber) answers (default: the system's usual name, no settings file).
    void SetDevice(int portNumber, PortDevice device) { m_devices[portNumber] = std::move(device); }
    // The board goes away: the port closes itself, says so, and its device is absent until Return.
    void Vanish();
    // The device of `portNumber` is there again (it can be opened; nothing reopens it by itself).
    // A port that is watched for it says so at once, unless `announced` is false (a platform that
    // cannot watch).
    void Return(int portNumber, bool announced = true) {
        m_absent.erase(portNumber);
        if (announced && m_watched.contains(portNumber))
            NotifyDeviceMayBeBack();
    }
    void WatchForDevice(int portNumber, bool on) override {
        if (on)
            m_watched.insert(portNumber);
        else
            m_watched.erase(portNumber);
    }

    const std::vector<SentFrame>& Frames() const { return m_frames; }
    void ClearFrames() { m_frames.clear(); }
    std::vector<int> OpenedPorts() const { return m_openedPorts; }
    int CloseCount() const { return m_closeCount; }
    // How often DevicePresent was asked.
    int PresenceChecks() const { return m_presenceChecks; }

    // A responder that answers like the board, from a 256-byte memory: 'P' reads, 'Q' writes, 'R'.
    static Responder Board(std::vector<std::uint8_t>& memory, double replyAfterSeconds = 0.01);
    // The same board whose chip takes each 'Q' write through `write` (a chip with rules of its own).
    using ChipWrite = std::function<void(int address, std::uint8_t value)>;
    static Responder Board(std::vector<std::uint8_t>& memory, ChipWrite write,
                           double replyAfterSeconds = 0.01);

private:
    void Receive(const Bytes& bytes);

    VirtualRuntime& m_runtime;
    Responder m_responder;
    std::map<int, Result> m_openResults;
    std::map<int, PortDevice> m_devices;
    std::set<int> m_absent;
    std::set<int> m_watched;
    mutable int m_presenceChecks = 0;
    std::vector<SentFrame> m_frames;
    std::vector<int> m_openedPorts;
    Bytes m_buffer;
    int m_portNumber = 1;
    int m_rThreshold = 0;
    int m_sThreshold = 0;
    int m_commEvent = 0;
    int m_closeCount = 0;
    bool m_open = false;
    bool m_sendNotifications = true;
    bool m_notifyBelowThreshold = false;
};

} // namespace quorvel
