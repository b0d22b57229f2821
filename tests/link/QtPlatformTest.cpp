/*
 * Runs the Qt runtime and Qt serial port against real operating-system objects. Delay drives a
 * timer, opens fail on missing paths, directories and plain files, a pseudo-terminal plays the
 * board, symlinks feed device listing and by-id watching, and a forked child drops to an
 * unprivileged user to check the permission message. Pty supplies a master and slave pair whose
 * master is the board's end. PtyLink builds the SerialLink and Communication stack over it and
 * answers frames from the master through a QSocketNotifier. Tests that wait for events spin
 * ProcessUntil in 10 ms steps up to a two-second deadline, so a missing event fails rather than
 * hangs.
 */
#include "link/Communication.h"
#include "link/Delay.h"
#include "link/SerialLink.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SerialDevices.h"
#include "platform/VirtualRuntime.h"

#include <QSocketNotifier>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

// A pseudo-terminal whose master end plays the board.
class Pty {
public:
    // posix_openpt, grantpt and unlockpt in that order make the slave openable; ptsname then gives
    // its path.
    Pty() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        m_slave = ::ptsname(m_master);
        // Keep one slave descriptor open so the master sees no hang-up between opens.
        m_hold = ::open(m_slave.c_str(), O_RDWR | O_NOCTTY);
        // Raw mode on the held slave so bytes pass unchanged, with no echo, line editing or
        // translation of control bytes.
        termios raw{};
        ::tcgetattr(m_hold, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_hold, TCSANOW, &raw);
    }
    // HangUp sets both descriptors to -1, so a destructor after a test's own HangUp closes nothing
    // twice.
    ~Pty() { HangUp(); }
    // The board's end goes away, as when an adapter is unplugged.
    void HangUp() {
        if (m_hold >= 0)
            ::close(m_hold);
        if (m_master >= 0)
            ::close(m_master);
        m_hold = m_master = -1;
    }
    const std::string& Slave() const { return m_slave; }
    // -1 after HangUp.
    int Master() const { return m_master; }

private:
    int m_master = -1;
    int m_hold = -1;
    std::string m_slave;
};

// A 10 ms timer over a 0.1 s Delay would tick about ten times; more than three shows Delay kept
// processing timer events, with room for scheduling slack.
TEST(QtRuntimeTest, ProcessUntilRunsTimersAndEndsAtTheDeadline) {
    QtRuntime runtime;
    int ticks = 0;
    auto timer = runtime.CreateTimer();
    timer->SetInterval(10);
    timer->SetOnTick([&] { ++ticks; });
    timer->SetEnabled(true);
    const double start = runtime.NowSeconds();
    Delay(runtime, 0.1f);
    const double waited = runtime.NowSeconds() - start;
    EXPECT_GE(waited, 0.1);
    EXPECT_GT(ticks, 3);
}

TEST(QtSerialPortTest, MapsOpenFailuresToTheProgramsNumbers) {
    QTemporaryDir dir;
    const std::string regularFile = dir.filePath("plain").toStdString();
    ::close(::open(regularFile.c_str(), O_CREAT | O_WRONLY, 0644));
    struct Case {
        std::string device;
        int number;
    };
    // A missing path and an empty name are PortNotAvailable; a directory and a plain file exist
    // but are no serial device, so they are Other.
    const Case cases[] = {
        {dir.filePath("missing").toStdString(), SerialError::PortNotAvailable},
        {dir.path().toStdString(), SerialError::Other},
        {regularFile, SerialError::Other},
        {"", SerialError::PortNotAvailable},
    };
    for (const Case& c : cases) {
        // Every port number maps to the case's device.
        QtSerialPort port([&c](int) { return c.device; });
        const Result result = port.SetPortOpen(true);
        EXPECT_EQ(result.number, c.number) << c.device;
        EXPECT_FALSE(result.description.empty()) << c.device;
        EXPECT_FALSE(port.PortOpen());
    }
}

// The serial layer has one code for "locked or held by another program" and "you may not"; the
// user's own right to read and write the device decides which it was.
TEST(QtSerialPortTest, OpenFailureKindsAreToldApart) {
    struct Case {
        QSerialPort::SerialPortError error;
        bool userMayReadWrite;
        int number;
    };
    // DeviceNotFound is PortNotAvailable; PermissionError splits on the user's own rights, allowed
    // meaning someone else holds it (PortInUse), not allowed meaning PermissionDenied; OpenError
    // is PortInUse; any other error is Other whatever the rights.
    const Case cases[] = {
        {QSerialPort::DeviceNotFoundError, true, SerialError::PortNotAvailable},
        {QSerialPort::PermissionError, true, SerialError::PortInUse},
        {QSerialPort::PermissionError, false, SerialError::PermissionDenied},
        {QSerialPort::OpenError, true, SerialError::PortInUse},
        {QSerialPort::ResourceError, true, SerialError::Other},
        {QSerialPort::UnsupportedOperationError, false, SerialError::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenFailureNumber(c.error, c.userMayReadWrite), c.number)
            << c.error << (c.userMayReadWrite ? " allowed" : " not allowed");
}

// Device reports the path, the settings file it came from and the name of the group owning the
// device node, checked against stat and getgrgid.
TEST(QtSerialPortTest, DeviceFactsNameTheSettingAndTheOwningGroup) {
    Pty pty;
    QtSerialPort port(
        [&](int n) { return n == 1 ? PortDevice(pty.Slave(), "/x/QUORVEL.ini") : PortDevice(""); });
    const PortDevice device = port.Device(1);
    EXPECT_EQ(device.path, pty.Slave());
    EXPECT_EQ(device.source, "/x/QUORVEL.ini");
    struct stat info {};
    ASSERT_EQ(::stat(pty.Slave().c_str(), &info), 0);
    const group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(device.group, owner->gr_name);
    EXPECT_TRUE(port.DevicePresent(1));
    // Port 2 maps to an empty path, which is not present and has no group.
    EXPECT_FALSE(port.DevicePresent(2));
    EXPECT_EQ(port.Device(2).group, "");
}

// Four names reach one device or none: a symlink, a missing path, a plain file and the slave
// itself, plus a stable by-id name for the same device.
TEST(SerialDevicesTest, ListsSettingsNamesUnderTheirStableNameAndSkipsWhatIsNotADevice) {
    Pty pty;
    QTemporaryDir dir;
    namespace fs = std::filesystem;
    const std::string link = dir.filePath("board").toStdString();
    fs::create_symlink(pty.Slave(), link);
    const std::string byIdFolder = dir.filePath("by-id").toStdString();
    fs::create_directory(byIdFolder);
    const std::string byId = byIdFolder + "/usb-Quorvel_Board_0001-if00";
    fs::create_symlink(pty.Slave(), byId);
    const std::string plainFile = dir.filePath("plain").toStdString();
    ::close(::open(plainFile.c_str(), O_CREAT | O_WRONLY, 0644));

    const std::vector<SerialDeviceEntry> entries =
        ListSerialDevices({link, dir.filePath("missing").toStdString(), plainFile, pty.Slave()}, byIdFolder);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const SerialDeviceEntry& e) { return e.path == byId; });
    // The single entry is listed under the by-id name, with every other name for the device among
    // its aliases.
    ASSERT_NE(found, entries.end());
    // One entry for the one device, whatever name it was reached by.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const SerialDeviceEntry& e) {
                                return std::find(e.aliases.begin(), e.aliases.end(), pty.Slave()) !=
                                       e.aliases.end();
                            }),
              1);
    for (const std::string& name : {link, byId, pty.Slave()})
        EXPECT_NE(std::find(found->aliases.begin(), found->aliases.end(), name), found->aliases.end())
            << name;
    EXPECT_EQ(found->description, "Pseudo-terminal");
    // mayOpen matches the current user's read and write rights on the node.
    EXPECT_EQ(found->mayOpen, ::access(pty.Slave().c_str(), R_OK | W_OK) == 0);
    for (const SerialDeviceEntry& entry : entries)
        EXPECT_EQ(entry.path.find(dir.path().toStdString() + "/plain"), std::string::npos);
    EXPECT_TRUE(std::is_sorted(
        entries.begin(), entries.end(),
        [](const SerialDeviceEntry& a, const SerialDeviceEntry& b) { return a.path < b.path; }));
}

// As a user without the right to the device (possible only when the tests run as root, which may
// become anyone): the open fails as a permission problem and the message names the owning group.
TEST(QtSerialPortTest, UnprivilegedUserIsToldWhichGroupToJoin) {
    // Only root can become another user, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become an unprivileged user";
    Pty pty;
    struct stat info {};
    ASSERT_EQ(::stat(pty.Slave().c_str(), &info), 0);
    const group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string groupName = owner->gr_name;

    // The pipe carries the child's message text back; the exit status carries the outcome: 0 for
    // PermissionDenied, 1 for another code, 3 when the identity change fails, 4 when everyone may
    // open the device, 5 for a short write.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    constexpr uid_t Nobody = 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // Groups are dropped and the group id set before the user id, since once no longer root
        // the process cannot change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(3);
        if (::access(pty.Slave().c_str(), R_OK | W_OK) == 0)
            ::_exit(4); // this machine lets everyone open it
        VirtualRuntime runtime;
        ScriptedDialogs dialogs;
        QtSerialPort port([&](int) { return PortDevice(pty.Slave()); });
        SerialLink comm(port, runtime, dialogs, "Quorvel Monitor");
        std::int16_t portNumber = 1;
        const std::int32_t result = comm.ValidateCommPort(portNumber);
        const std::string text = dialogs.Messages().empty() ? "" : dialogs.Messages()[0].text;
        if (::write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ::_exit(5);
        ::_exit(result == SerialError::PermissionDenied ? 0 : 1);
    }
    ::close(out[1]);
    // The parent closed its own copy of the write end first, so the read loop reaches end of file
    // once the child exits.
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Statuses 3 and 4 mean no suitable user could be set up here, not a failure of the port.
    if (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4)
        GTEST_SKIP() << "no unprivileged user without access to " << pty.Slave();
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(text,
              "You may not open " + pty.Slave() + " (port 1). It belongs to the group " + groupName +
                  ", which this session is not a member of. Become a member (as administrator: usermod -aG " +
                  groupName +
                  " YOUR-USER-NAME), then log out and in again. You may use the Options menu to "
                  "change the port.");
}

TEST(QtSerialPortTest, SecondOpenOfAHeldDeviceIsPortInUse) {
    Pty pty;
    QtSerialPort first([&](int) { return pty.Slave(); });
    ASSERT_TRUE(first.SetPortOpen(true).Ok());
    QtSerialPort second([&](int) { return pty.Slave(); });
    // The second port never opened, so output on it is PortNotOpen rather than a write to the
    // device.
    EXPECT_EQ(second.SetPortOpen(true).number, SerialError::PortInUse);
    EXPECT_EQ(second.Output({1}).number, SerialError::PortNotOpen);
}

TEST(QtSerialPortTest, ADeviceThatGoesAwayClosesThePortAndSaysSoOnce) {
    Pty pty;
    QtRuntime runtime;
    QtSerialPort port([&](int) { return pty.Slave(); });
    int vanished = 0;
    port.SetOnVanished([&] { ++vanished; });
    ASSERT_TRUE(port.SetPortOpen(true).Ok());
    // Closing both ends hangs up the line, which the open port must notice through the event loop.
    pty.HangUp();
    const double deadline = runtime.NowSeconds() + 2.0;
    while (vanished == 0 && runtime.NowSeconds() < deadline)
        runtime.ProcessUntil(runtime.NowSeconds() + 0.01);
    EXPECT_EQ(vanished, 1);
    EXPECT_FALSE(port.PortOpen());
    Delay(runtime, 0.05f);
    // A further 50 ms of events brings no second notice.
    EXPECT_EQ(vanished, 1);
}

// A device that comes back under a name in a folder that went with it (a by-id folder goes with its
// last adapter): the folder's return and then the name's are both told as they happen.
TEST(QtSerialPortTest, TheReturnOfAWatchedDeviceIsToldAtOnce) {
    Pty pty;
    QTemporaryDir dir;
    const std::string folder = dir.filePath("by-id").toStdString();
    const std::string name = folder + "/usb-board";
    QtRuntime runtime;
    QtSerialPort port([&](int) { return PortDevice(name); });
    int told = 0;
    port.SetOnDeviceMayBeBack([&] { ++told; });
    // The watched name lies in a folder that does not exist yet, so the watch first waits for the
    // folder.
    port.WatchForDevice(1, true);
    // Returns whether `count` notices arrived within 2 s of event processing.
    auto waitForTold = [&](int count) {
        const double deadline = runtime.NowSeconds() + 2.0;
        while (told < count && runtime.NowSeconds() < deadline)
            runtime.ProcessUntil(runtime.NowSeconds() + 0.01);
        return told >= count;
    };

    std::filesystem::create_directory(folder);
    ASSERT_TRUE(waitForTold(1));
    // The folder's appearance is told even though the device is still absent.
    EXPECT_FALSE(port.DevicePresent(1));
    std::filesystem::create_symlink(pty.Slave(), name);
    ASSERT_TRUE(waitForTold(2)) << "the watch moved down into the folder that appeared";
    EXPECT_TRUE(port.DevicePresent(1));

    port.WatchForDevice(1, false);
    const int before = told;
    // With the watch off, removing the name must bring no notice within 0.2 s.
    std::filesystem::remove(name);
    Delay(runtime, 0.2f);
    EXPECT_EQ(told, before) << "no longer watched";
}

// The program's link over a pseudo-terminal whose master end answers every whole frame with the
// reply AA 50 20 5C 00, in two pieces.
class PtyLink {
public:
    // The notifier is built from pty, declared earlier and so already open; the constructor body
    // opens port 1 and keeps the result for tests to assert on.
    PtyLink() : notifier(pty.Master(), QSocketNotifier::Read) {
        std::int16_t portNumber = 1;
        openResult = comm.ValidateCommPort(portNumber);
        QObject::connect(&notifier, &QSocketNotifier::activated, [this] {
            std::uint8_t chunk[16];
            const ssize_t n = ::read(pty.Master(), chunk, sizeof chunk);
            if (n > 0)
                received.insert(received.end(), chunk, chunk + n);
            // After a read that brings the total to a multiple of five, a whole frame is in: the
            // reply goes out as a 2-byte and a 3-byte write, so the link must assemble a reply
            // that arrives in pieces. The n > 0 check stops a zero-length read from answering
            // again.
            if (received.size() % 5 == 0 && n > 0) {
                const std::uint8_t reply[] = {0xAA, 0x50, 0x20, 0x5C, 0x00};
                ASSERT_EQ(::write(pty.Master(), reply, 2), 2);
                ASSERT_EQ(::write(pty.Master(), reply + 2, 3), 3);
            }
        });
    }

    class Scan final : public ScanState {
        bool ScanChecked() const override { return true; }
    };
    Pty pty;
    QtRuntime runtime;
    ScriptedDialogs dialogs;
    QtSerialPort port{[this](int) { return pty.Slave(); }};
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    Scan scan;
    ProgramValues values;
    Communication link{comm, runtime, values, scan};
    std::vector<std::uint8_t> received;
    QSocketNotifier notifier;
    std::int32_t openResult = -1;
};

TEST(QtSerialPortTest, ExchangesFramesOverAPseudoTerminal) {
    PtyLink pty;
    ASSERT_EQ(pty.openResult, 0);
    int value = 0;
    // The master's fixed reply carries 0x5C as the value.
    EXPECT_EQ(pty.link.ReadByte(0x20, value), ResultCode::InSync);
    EXPECT_EQ(value, 0x5C);
}

TEST(QtSerialPortTest, FastLinkExchangeEndsWhenTheReplyIsIn) {
    PtyLink pty;
    ASSERT_EQ(pty.openResult, 0);
    pty.values.FastLink = true;
    // With fast link on, CommDelay is the timeout only; a read ending under 15 s ended on the
    // whole reply, not on the 30 s wait.
    pty.values.CommDelay = 30.0f; // only the timeout now: reaching it would fail the test
    // Three rounds show each read ends on its own reply with nothing left over from the one
    // before.
    for (int i = 0; i < 3; ++i) {
        const double start = pty.runtime.NowSeconds();
        int value = 0;
        EXPECT_EQ(pty.link.ReadByte(0x20, value), ResultCode::InSync);
        EXPECT_EQ(value, 0x5C);
        EXPECT_LT(pty.runtime.NowSeconds() - start, 15.0);
    }
}

} // namespace
} // namespace quorvel::test
