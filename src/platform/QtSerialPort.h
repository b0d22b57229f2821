#pragma once

#include "platform/SerialPort.h"

#include <QObject>
#include <QSerialPort>
#include <functional>

namespace quorvel {

// Maps a port number to the device the operating system knows it by.
using PortDeviceResolver = std::function<std::string(int portNumber)>;

// The default mapping: port n is /dev/ttyS(n-1) on Linux and COMn on Windows.
std::string DefaultPortDevice(int portNumber);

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

private:
    void OnReadyRead();
    void OnBytesWritten();
    void OnError(QSerialPort::SerialPortError error);
    Result Open();
    void Raise(int event);

    QSerialPort m_port;
    PortDeviceResolver m_resolver;
    int m_portNumber = 1;
    int m_rThreshold = 0;
    int m_sThreshold = 0;
    int m_commEvent = 0;
    bool m_sendArmed = false;
};

} // namespace quorvel
