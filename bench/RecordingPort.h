/*
 * Forwards every call to a wrapped SerialPort unchanged and passes that port's notifications on as
 * its own. Output also appends each frame and the moment it was sent to two parallel vectors,
 * which the benches read by index.
 */
#pragma once

#include "platform/SerialPort.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace quorvel::bench {

// The program's port, with every frame it sends kept in order with the moment it left.
class RecordingPort final : public SerialPort {
public:
    using Clock = std::chrono::steady_clock;

    // The wrapped port's callbacks are pointed at this object, so listeners set on the wrapper
    // hear comm, vanished and may-be-back events.
    explicit RecordingPort(SerialPort& port) : m_port(port) {
        m_port.SetOnComm([this] { Notify(); });
        m_port.SetOnVanished([this] { NotifyVanished(); });
        m_port.SetOnDeviceMayBeBack([this] { NotifyDeviceMayBeBack(); });
    }
    // The callbacks are cleared so the wrapped port keeps no handler into this object once it is
    // destroyed.
    ~RecordingPort() override {
        m_port.SetOnComm(nullptr);
        m_port.SetOnVanished(nullptr);
        m_port.SetOnDeviceMayBeBack(nullptr);
    }
    void SetCommPort(int portNumber) override { m_port.SetCommPort(portNumber); }
    int CommPort() const override { return m_port.CommPort(); }
    bool PortOpen() const override { return m_port.PortOpen(); }
    Result SetPortOpen(bool open) override { return m_port.SetPortOpen(open); }
    void SetRThreshold(int bytes) override { m_port.SetRThreshold(bytes); }
    void SetSThreshold(int bytes) override { m_port.SetSThreshold(bytes); }
    // The frame is recorded before it is sent, even if the send then fails, so frames[i] and
    // sentAt[i] always stay paired.
    Result Output(const std::vector<std::uint8_t>& bytes) override {
        frames.push_back(bytes);
        sentAt.push_back(Clock::now());
        return m_port.Output(bytes);
    }
    std::vector<std::uint8_t> Input() override { return m_port.Input(); }
    int CommEvent() const override { return m_port.CommEvent(); }
    PortDevice Device(int portNumber) const override { return m_port.Device(portNumber); }
    bool DevicePresent(int portNumber) const override { return m_port.DevicePresent(portNumber); }
    void WatchForDevice(int portNumber, bool on) override { m_port.WatchForDevice(portNumber, on); }

    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<Clock::time_point> sentAt;

private:
    // The port is held by reference, so the wrapped port must outlive this wrapper.
    SerialPort& m_port;
};

} // namespace quorvel::bench
