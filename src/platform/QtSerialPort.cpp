#include "platform/QtSerialPort.h"

#include "platform/SerialLock.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

std::string DefaultPortDevice(int portNumber) {
    // Port numbers count from 1; /dev/ttyS-1 or COM0 would be a name no system has.
    if (portNumber < 1)
        return {};
#ifdef Q_OS_WIN
    return "COM" + std::to_string(portNumber);
#else
    return "/dev/ttyS" + std::to_string(portNumber - 1);
#endif
}

int OpenFailureNumber(QSerialPort::SerialPortError error, bool userMayReadWrite) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return SerialError::PortNotAvailable;
    case QSerialPort::PermissionError:
        // Also what a lock file or an exclusive open held by another program gives.
        return userMayReadWrite ? SerialError::PortInUse : SerialError::PermissionDenied;
    case QSerialPort::OpenError: // this port object already has a device open
        return SerialError::PortInUse;
    default:
        return SerialError::Other;
    }
}

void FillDeviceGroup(PortDevice& device) {
    device.group.clear();
    device.inGroup = false;
    struct stat info {};
    if (device.path.empty() || ::stat(device.path.c_str(), &info) != 0)
        return;
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    while (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1 << 20)
        buffer.resize(buffer.size() * 2);
    if (found)
        device.group = found->gr_name;
    std::vector<gid_t> held(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    held.resize(
        static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(held.size()), held.data()), 0)));
    device.inGroup =
        ::getegid() == info.st_gid || std::find(held.begin(), held.end(), info.st_gid) != held.end();
}

QtSerialPort::QtSerialPort(PortDeviceResolver resolver) : m_resolver(std::move(resolver)) {
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialPort::OnReadyRead);
    connect(&m_port, &QSerialPort::bytesWritten, this, &QtSerialPort::OnBytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialPort::OnError);
    connect(&m_deviceWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
        WatchNearestFolder();
        NotifyDeviceMayBeBack();
    });
}

QtSerialPort::~QtSerialPort() {
    if (m_port.isOpen())
        m_port.close();
}

Result QtSerialPort::SetPortOpen(bool open) {
    if (!open) {
        if (!m_port.isOpen())
            return {SerialError::PortNotOpen, "Port not open"};
        m_port.close();
        return {};
    }
    if (m_port.isOpen())
        return {SerialError::PortInUse, "Port already open"};
    return Open();
}

PortDevice QtSerialPort::Device(int portNumber) const {
    PortDevice device = m_resolver ? m_resolver(portNumber) : PortDevice(DefaultPortDevice(portNumber));
    FillDeviceGroup(device);
    return device;
}

bool QtSerialPort::DevicePresent(int portNumber) const {
    const std::string device = m_resolver ? m_resolver(portNumber).path : DefaultPortDevice(portNumber);
    struct stat info {};
    return !device.empty() && ::stat(device.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

void QtSerialPort::WatchForDevice(int portNumber, bool on) {
    m_watchedDevice = on ? (m_resolver ? m_resolver(portNumber).path : DefaultPortDevice(portNumber)) : "";
    WatchNearestFolder();
}

void QtSerialPort::WatchNearestFolder() {
    if (const QStringList watched = m_deviceWatch.directories(); !watched.isEmpty())
        m_deviceWatch.removePaths(watched);
    if (m_watchedDevice.empty())
        return;
    QString folder = QFileInfo(QString::fromStdString(m_watchedDevice)).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QFileInfo(folder).absolutePath())
        folder = QFileInfo(folder).absolutePath();
    m_deviceWatch.addPath(folder);
}

namespace {

std::string InUseText(const std::string& device, pid_t holder) {
    return device + " is in use by " + ProcessText(holder);
}

// Who else holds the device, asked before it is opened: opening already sets the line up, which would
// disturb the holder. The serial layer would take over a lock whose owner it does not recognise,
// also a live one, and keep one whose owner died when it cannot tell; here the owner's process
// decides. Another program may have locked the name it was given (`named`) rather than the device.
Result RefuseIfHeld(const std::string& device, const std::string& named) {
    for (const std::string& name : {device, named}) {
        const LockCheck lock = TakeOverStaleLock(name);
        if (lock.state == LockState::HeldAlive)
            return {SerialError::PortInUse, InUseText(device, lock.owner)};
        if (lock.state == LockState::StaleKept)
            return {SerialError::PortInUse, device + " is locked by process " + std::to_string(lock.owner) +
                                                ", which no longer runs, and its lock " + lock.lockFile +
                                                " may only be removed by its owner or root"};
    }
    if (const pid_t holder = FlockHolder(device); holder > 0)
        return {SerialError::PortInUse, InUseText(device, holder)};
    return {};
}

} // namespace

Result QtSerialPort::Open() {
    const std::string named = m_resolver ? m_resolver(m_portNumber).path : DefaultPortDevice(m_portNumber);
    if (named.empty() || m_portNumber < 1)
        return {SerialError::PortNotAvailable, "No such port"};
    // The serial layer's lock file is named after the path it opens; opened through its real name, a
    // device has one lock whether it was reached through /dev/serial/by-id or a link of its own.
    const std::string device = CanonicalDevicePath(named);

    // QSerialPort would happily try to configure a directory or a regular file; tell the user plainly
    // what the mapping points at instead of failing later with a puzzling line-setting error.
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {SerialError::PortNotAvailable, std::strerror(errno)};
        if (errno == EACCES)
            return {SerialError::PermissionDenied, device + ": " + std::strerror(errno)};
        return {SerialError::Other, device + ": " + std::strerror(errno)};
    }
    if (!S_ISCHR(info.st_mode))
        return {SerialError::Other, named + " is not a serial device"};

    if (Result held = RefuseIfHeld(device, named); !held.Ok())
        return held;

    m_port.setPortName(QString::fromStdString(device));
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port.error();
        std::string text = m_port.errorString().toStdString();
        m_port.clearError();
        const bool mayReadWrite = ::faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
        const int number = OpenFailureNumber(error, mayReadWrite);
        if (number == SerialError::PortInUse) {
            pid_t holder = FlockHolder(device);
            if (holder <= 0)
                holder = LockFileOwner(SerialLockFilePath(device));
            if (holder > 0)
                text = InUseText(device, holder);
        } else if (text == std::strerror(ENOTTY)) {
            text = named + " is not a serial device";
        }
        return {number, text};
    }
    // The lock file only stops programs that look for it under the same name, and the exclusive
    // mode of a terminal does not stop root; an flock on the open device stops both, and the kernel
    // drops it with the process however that ends.
    if (::flock(static_cast<int>(m_port.handle()), LOCK_EX | LOCK_NB) != 0) {
        const pid_t holder = FlockHolder(device);
        m_port.close();
        return {SerialError::PortInUse,
                holder > 0 ? InUseText(device, holder) : device + " is in use by another program"};
    }
    const bool configured =
        m_port.setBaudRate(QSerialPort::Baud19200) && m_port.setDataBits(QSerialPort::Data8) &&
        m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop) &&
        m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const std::string text = m_port.errorString().toStdString();
        m_port.close();
        m_port.clearError();
        return {SerialError::Other, text};
    }
    m_port.clear();
    return {};
}

Result QtSerialPort::Output(const std::vector<std::uint8_t>& bytes) {
    if (!m_port.isOpen())
        return {SerialError::PortNotOpen, "Port not open"};
    const qint64 written =
        m_port.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (written < 0)
        return {SerialError::Other, m_port.errorString().toStdString()};
    // Hand the frame to the driver now and raise the send notification before anything else can
    // happen: raised later from the event loop, it could arrive after the board's reply and empty
    // the reply list under the exchange that is waiting for it.
    m_port.flush();
    m_sendArmed = m_sThreshold > 0;
    if (m_sendArmed && m_port.bytesToWrite() < m_sThreshold) {
        m_sendArmed = false;
        Raise(CommEvents::Send);
    }
    return {};
}

std::vector<std::uint8_t> QtSerialPort::Input() {
    if (!m_port.isOpen())
        return {};
    const QByteArray data = m_port.readAll();
    return {data.begin(), data.end()};
}

void QtSerialPort::DiscardInput() {
    // Bytes the event loop has not fetched yet still sit in the driver; they go as well.
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Input);
}

void QtSerialPort::Raise(int event) {
    m_commEvent = event;
    Notify();
}

void QtSerialPort::OnReadyRead() {
    // Like the classic control: one receive notification once the buffer holds RThreshold bytes;
    // fewer bytes stay in the buffer until the rest of the reply arrives.
    if (m_rThreshold > 0 && m_port.bytesAvailable() >= m_rThreshold)
        Raise(CommEvents::Receive);
}

void QtSerialPort::OnBytesWritten() {
    if (m_sendArmed && m_port.bytesToWrite() < m_sThreshold) {
        m_sendArmed = false;
        Raise(CommEvents::Send);
    }
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
    // A device that goes away (adapter unplugged, the far end of a pseudo-terminal closed) makes
    // every later read fail: with an I/O error, or, on a hung-up terminal, with an end-of-file that
    // the serial layer reports as a read error. Left open, the port would report it again on every
    // wake-up of the event loop and burn a whole core; closed, the program reports lost communication.
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && m_port.isOpen()) {
        m_port.close();
        NotifyVanished();
    }
}

} // namespace quorvel
