#pragma once

#include <string>

namespace quorvel::sim {

// The board's end of a pseudo-terminal. The device path is what a host opens as its serial port.
// We keep a descriptor of that device open ourselves: a host that closes its port and opens it again
// (as it does at start-up and on port switches) then never leaves the master hung up, so the board
// neither sees end-of-file nor spins on POLLHUP while nobody is connected.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pair, sets the device to raw 19200 8N1, makes the master non-blocking.
    bool Open(std::string& error);
    void Close();

    int MasterFd() const { return m_masterFd; }
    // Bytes written to the master that the host has not read yet. Closing the master discards them.
    int UnreadByHost() const;
    const std::string& DevicePath() const { return m_devicePath; }

private:
    int m_masterFd = -1;
    int m_deviceFd = -1;
    std::string m_devicePath;
};

// A symbolic link to the device under a fixed name, so a host's settings can name a stable path.
class DeviceLink {
public:
    DeviceLink() = default;
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Makes linkPath point at target. An existing symlink (typically left by a run that was killed)
    // is replaced; any other kind of file is left alone and reported.
    bool Create(const std::string& linkPath, const std::string& target, std::string& error);
    // Removes the link, but only while it still points at our device: another board started meanwhile
    // may have taken the name over.
    void Remove();

private:
    std::string m_linkPath;
    std::string m_target;
};

} // namespace quorvel::sim
