#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// The numbers the program shows for serial failures.
namespace SerialError {
constexpr int None = 0;
constexpr int PortNotAvailable = 8002; // no such device
constexpr int PortInUse = 8005;        // held by another program (locked or exclusive)
constexpr int PortNotOpen = 8018;      // the operation needs an open port
constexpr int PermissionDenied = 8019; // the device is there but the user may not read and write it
constexpr int Other = 8020;            // anything else; the description says what
} // namespace SerialError

// The device a port number stands for, and what a user needs to know to put a failure right.
struct PortDevice {
    PortDevice(std::string devicePath = {}, std::string settingsFile = {})
        : path(std::move(devicePath)), source(std::move(settingsFile)) {}
    std::string path;
    // The settings file whose [Ports] section names the device; empty for the system's usual name.
    std::string source;
    // The group that owns the device node (empty when it is not there or has no name), and whether
    // this process holds that group: membership added after login only counts from the next login.
    std::string group;
    bool inGroup = false;
};

// The system's usual device of a port number: /dev/ttyS(n-1) on Linux, COMn on Windows; none below 1.
std::string DefaultPortDevice(int portNumber);

// Kinds of notification (CommEvent).
namespace CommEvents {
constexpr int Send = 1;    // fewer than SThreshold bytes wait in the transmit buffer
constexpr int Receive = 2; // at least RThreshold bytes wait in the receive buffer
} // namespace CommEvents

// The serial port as the link logic sees it: the operations of the classic
// communications control, fixed at 19200 baud, 8 data bits, no parity, 1 stop bit, raw bytes.
// Notifications arrive on the UI thread, only while events are being processed.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void SetCommPort(int portNumber) = 0;
    virtual int CommPort() const = 0;
    virtual bool PortOpen() const = 0;
    // Opens (or closes) the port with the current CommPort.
    virtual Result SetPortOpen(bool open) = 0;
    virtual void SetRThreshold(int bytes) = 0;
    virtual void SetSThreshold(int bytes) = 0;
    // Queues the bytes for transmission in order.
    virtual Result Output(const std::vector<std::uint8_t>& bytes) = 0;
    // Everything waiting in the receive buffer; empties it.
    virtual std::vector<std::uint8_t> Input() = 0;
    // Throws away whatever arrived and was not taken yet, down to what the driver holds.
    virtual void DiscardInput() { Input(); }
    // Kind of the notification being delivered (CommEvents).
    virtual int CommEvent() const = 0;

    // The device port `portNumber` opens, where its name came from and who may open it.
    virtual PortDevice Device(int portNumber) const = 0;
    // A cheap look whether the device of `portNumber` is there to be opened (nothing is opened).
    virtual bool DevicePresent(int portNumber) const = 0;

    // Watches the place where the device of `portNumber` appears and raises the "may be back"
    // notification when something there changes (`on` false stops it). A port that cannot watch
    // raises nothing; a caller that also looks now and then finds the device all the same.
    virtual void WatchForDevice(int /*portNumber*/, bool /*on*/) {}

    void SetOnComm(std::function<void()> handler) { m_onComm = std::move(handler); }
    // Raised once when the open device goes away under the port (adapter unplugged, board off);
    // the port has closed itself by then.
    void SetOnVanished(std::function<void()> handler) { m_onVanished = std::move(handler); }
    void SetOnDeviceMayBeBack(std::function<void()> handler) { m_onDeviceMayBeBack = std::move(handler); }

protected:
    void Notify() {
        if (m_onComm)
            m_onComm();
    }
    void NotifyVanished() {
        if (m_onVanished)
            m_onVanished();
    }
    void NotifyDeviceMayBeBack() {
        if (m_onDeviceMayBeBack)
            m_onDeviceMayBeBack();
    }

private:
    std::function<void()> m_onComm;
    std::function<void()> m_onVanished;
    std::function<void()> m_onDeviceMayBeBack;
};

} // namespace quorvel
