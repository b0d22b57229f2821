#pragma once

#include "platform/SerialPort.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSerialPort>
#include <functional>

namespace quorvel {

// Maps a port number to the device the operating system knows it by (path and where it came from).
using PortDeviceResolver = std::function<PortDevice(int portNumber)>;

// The program's number for a failed open. The serial layer reports a device held by another
// program and a device the user may not open with one code; whether the user may read and write
// the device at all tells the two apart.
int OpenFailureNumber(QSerialPort::SerialPortError error, bool userMayReadWrite);

// The owning group of a device node and whether this process holds it.
void FillDeviceGroup(PortDevice& device);

// The serial port on QSerialPort, delivering receive and send notifications on the UI thread.
class QtSerialPort final : public QObject, public SerialPort {
public:
    explicit QtSerialPort(PortDeviceResolver resolver = DefaultPortDevice);
    ~QtSerialPort() override;

    void SetCommPort(int portNumber) override { m_portNumber = portNumber; }
    int CommPort() const override { return m_portNumber; }
    bool PortOpen() const override { return m_port.isOpen(); }
    Result SetPortOpen(bool open) override;
    void SetRThreshold(int bytes) override { m_rThreshold = bytes; }
    void SetSThreshold(int bytes) override { m_sThreshold = bytes; }
    Result Output(const std::vector<std::uint8_t>& bytes) override;
    std::vector<std::uint8_t> Input() override;
    void DiscardInput() override;
    int CommEvent() const override { return m_commEvent; }
    PortDevice Device(int portNumber) const override;
    bool DevicePresent(int portNumber) const override;
    void WatchForDevice(int portNumber, bool on) override;

private:
    void OnReadyRead();
    void OnBytesWritten();
    void OnError(QSerialPort::SerialPortError error);
    Result Open();
    void Raise(int event);
    void WatchNearestFolder();

    QSerialPort m_port;
    // Where a device that went away will appear again: the folder of its name, or the nearest one
    // above it that is there (a by-id folder goes when its last adapter does).
    QFileSystemWatcher m_deviceWatch;
    std::string m_watchedDevice;
    PortDeviceResolver m_resolver;
    int m_portNumber = 1;
    int m_rThreshold = 0;
    int m_sThreshold = 0;
    int m_commEvent = 0;
    bool m_sendArmed = false;
};

} // namespace quorvel
