/*
 * Opens a pseudo-terminal pair and holds both ends: the device side is set to raw 19200 8N1 and
 * kept open only to stop the master seeing a hang-up, while the master is made non-blocking for
 * the server's poll loop. DeviceLink publishes the device path under a fixed symlink name. Close
 * and Remove can each be called more than once, and the destructors call them.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::sim {

namespace {
// Callers build this straight after the failing call, before anything else can overwrite errno.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}
} // namespace

PseudoTerminal::~PseudoTerminal() {
    Close();
}

bool PseudoTerminal::Open(std::string& error) {
    m_masterFd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_masterFd < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    // The device cannot be opened until grantpt and unlockpt have run, and ptsname depends on them
    // too.
    if (::grantpt(m_masterFd) != 0 || ::unlockpt(m_masterFd) != 0) {
        error = SystemError("grantpt/unlockpt");
        // Close sets both descriptors back to -1, so a later Open or the destructor starts from a
        // clean state.
        Close();
        return false;
    }
    const char* name = ::ptsname(m_masterFd);
    if (name == nullptr) {
        error = SystemError("ptsname");
        Close();
        return false;
    }
    m_devicePath = name;

    m_deviceFd = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY);
    if (m_deviceFd < 0) {
        error = SystemError(m_devicePath);
        Close();
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation, no signals from 0x03.
    termios settings{};
    if (::tcgetattr(m_deviceFd, &settings) != 0) {
        error = SystemError("tcgetattr");
        Close();
        return false;
    }
    ::cfmakeraw(&settings);
    // This also drops two stop bits and RTS/CTS flow control. CLOCAL makes the device ignore modem
    // lines.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    if (::tcsetattr(m_deviceFd, TCSANOW, &settings) != 0) {
        error = SystemError("tcsetattr");
        Close();
        return false;
    }

    // Only the master is non-blocking. FD_CLOEXEC keeps both descriptors out of any child process.
    const int flags = ::fcntl(m_masterFd, F_GETFL);
    ::fcntl(m_masterFd, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(m_masterFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_deviceFd, F_SETFD, FD_CLOEXEC);
    return true;
}

// FIONREAD on the device side counts bytes queued for the host. A closed device or a failed ioctl
// reads as 0, which ReadyToVanish takes as everything having been read.
int PseudoTerminal::UnreadByHost() const {
    int count = 0;
    if (m_deviceFd < 0 || ::ioctl(m_deviceFd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void PseudoTerminal::Close() {
    // Closing the master hangs the device up: a host still holding it sees end-of-file or EIO.
    if (m_deviceFd >= 0)
        ::close(m_deviceFd);
    if (m_masterFd >= 0)
        ::close(m_masterFd);
    // Resetting the descriptors means a second Close cannot close a number that has since been
    // reused.
    m_deviceFd = -1;
    m_masterFd = -1;
}

DeviceLink::~DeviceLink() {
    Remove();
}

bool DeviceLink::Create(const std::string& linkPath, const std::string& target, std::string& error) {
    struct stat info {};
    // lstat, not stat, so a dangling link left by a killed run still counts as a link. A name that
    // does not exist falls through to creation.
    if (::lstat(linkPath.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        error = linkPath + " exists and is not a symbolic link";
        return false;
    }
    // Make the new link beside the old one and rename it over, so the name never points nowhere.
    const std::string temporary = linkPath + ".new" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) {
        error = SystemError(temporary);
        return false;
    }
    if (::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        error = SystemError(linkPath);
        ::unlink(temporary.c_str());
        return false;
    }
    // These are stored only on success, so Remove leaves everything alone after a failed Create.
    m_linkPath = linkPath;
    m_target = target;
    return true;
}

void DeviceLink::Remove() {
    if (m_linkPath.empty())
        return;
    // One byte is held back, and readlink's length is used directly because it does not terminate
    // the string.
    char pointsTo[4096];
    const ssize_t length = ::readlink(m_linkPath.c_str(), pointsTo, sizeof pointsTo - 1);
    if (length >= 0 && std::string(pointsTo, static_cast<std::size_t>(length)) == m_target)
        ::unlink(m_linkPath.c_str());
    // The name is cleared even when the link was left in place, so a second Remove does nothing.
    m_linkPath.clear();
}

} // namespace quorvel::sim
