#include "link/Communication.h"
#include "link/Delay.h"
#include "link/FrmComm.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"

#include <QSocketNotifier>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

// A pseudo-terminal whose master end plays the board.
class Pty {
public:
    Pty() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        m_slave = ::ptsname(m_master);
        // Keep one slave descriptor open so the master sees no hang-up between opens.
        m_hold = ::open(m_slave.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        ::tcgetattr(m_hold, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_hold, TCSANOW, &raw);
    }
    ~Pty() {
        ::close(m_hold);
        ::close(m_master);
    }
    const std::string& Slave() const { return m_slave; }
    int Master() const { return m_master; }

private:
    int m_master = -1;
    int m_hold = -1;
    std::string m_slave;
};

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
    const Case cases[] = {
        {dir.filePath("missing").toStdString(), SerialError::PortNotAvailable},
        {dir.path().toStdString(), SerialError::Other},
        {regularFile, SerialError::Other},
        {"", SerialError::PortNotAvailable},
    };
    for (const Case& c : cases) {
        QtSerialPort port([&c](int) { return c.device; });
        const Result result = port.SetPortOpen(true);
        EXPECT_EQ(result.number, c.number) << c.device;
        EXPECT_FALSE(result.description.empty()) << c.device;
        EXPECT_FALSE(port.PortOpen());
    }
}

TEST(QtSerialPortTest, SecondOpenOfAHeldDeviceIsPortInUse) {
    Pty pty;
    QtSerialPort first([&](int) { return pty.Slave(); });
    ASSERT_TRUE(first.SetPortOpen(true).Ok());
    QtSerialPort second([&](int) { return pty.Slave(); });
    EXPECT_EQ(second.SetPortOpen(true).number, SerialError::PortInUse);
    EXPECT_EQ(second.Output({1}).number, SerialError::PortNotOpen);
}

// The program's link over a pseudo-terminal whose master end answers every whole frame with the
// reply AA 50 20 5C 00, in two pieces.
class PtyLink {
public:
    PtyLink() : notifier(pty.Master(), QSocketNotifier::Read) {
        std::int16_t portNumber = 1;
        openResult = comm.ValidateCommPort(portNumber);
        QObject::connect(&notifier, &QSocketNotifier::activated, [this] {
            std::uint8_t chunk[16];
            const ssize_t n = ::read(pty.Master(), chunk, sizeof chunk);
            if (n > 0)
                received.insert(received.end(), chunk, chunk + n);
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
    FrmComm comm{port, runtime, dialogs, "Quorvel Monitor"};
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
    EXPECT_EQ(pty.link.ReadByte(0x20, value), ResultCode::InSync);
    EXPECT_EQ(value, 0x5C);
}

TEST(QtSerialPortTest, FastLinkExchangeEndsWhenTheReplyIsIn) {
    PtyLink pty;
    ASSERT_EQ(pty.openResult, 0);
    pty.values.FastLink = true;
    pty.values.CommDelay = 30.0f; // only the timeout now: reaching it would fail the test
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
