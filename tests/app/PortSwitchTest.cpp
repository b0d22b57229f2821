/*
 * Tests switching the serial port with the Use Comm 1 and Use Comm 2 items. The fixture starts the
 * app, forgets the frames sent during start-up, and wraps the scripted board in a responder. For
 * every frame, that responder records whether polling was suspended and whether the polling timer
 * ran, so the tests can see the state during the switch's ROM ID read. The tests cover a
 * successful switch and its timing, settings and menu state. They also cover the reset of unread
 * readings, a switch with Scan unticked, parameterised open failures with their messages, and
 * clicks on the other item during the switch's waits.
 */
#include "AppFixture.h"
#include "monitor/RegisterMonitor.h"

#include <QAction>
#include <QLabel>

namespace quorvel::test {
namespace {

class PortSwitchTest : public AppFixture {
protected:
    PortSwitchTest() {
        Start();
        // Clearing the start-up frames leaves SentFrames holding only what the switch sends.
        port.ClearFrames();
        // What the switch does while it reads the new port's ROM ID.
        port.SetResponder([this, board = ScriptedPort::Board(memory)](const ScriptedPort::Bytes& frame) {
            suspendedAtFrame.push_back(form->Values().PollingSuspended);
            timerAtFrame.push_back(form->Polling().PollingTimer().Enabled());
            return board(frame);
        });
    }
    bool UseComm1Enabled() const { return Action("mnuOptionsUseComm1")->isEnabled(); }
    bool UseComm2Enabled() const { return Action("mnuOptionsUseComm2")->isEnabled(); }

    std::vector<bool> suspendedAtFrame;
    std::vector<bool> timerAtFrame;
};

TEST_F(PortSwitchTest, SuccessfulSwitchReadsTheRomIdAndKeepsThePort) {
    // A different chip on the new port shows that the ROM ID label is read again, not kept.
    PutInAnotherChip(); // on the other port
    const double started = runtime.NowSeconds();
    Action("mnuOptionsUseComm2")->trigger();

    // Port 1 was opened at start-up, port 2 by the switch.
    EXPECT_EQ(port.OpenedPorts(), (std::vector<int>{1, 2}));
    EXPECT_EQ(SentFrames(), RomIdFrames());
    // All eight ROM ID frames go out with polling suspended and the timer stopped.
    EXPECT_EQ(suspendedAtFrame, std::vector<bool>(8, true));
    EXPECT_EQ(timerAtFrame, std::vector<bool>(8, false));
    // Close and open each wait half a second, then one second before the ROM ID ...
    EXPECT_NEAR(port.Frames().front().atSeconds - started, 0.5 + 0.5 + 1.0, 1e-9);
    // ... and half a second after it.
    EXPECT_NEAR(runtime.NowSeconds() - port.Frames().back().atSeconds, form->Values().CommDelay + 0.5, 1e-6);

    EXPECT_TRUE(form->Values().CommOk);
    EXPECT_EQ(form->Values().CommPortNumber, 2);
    EXPECT_FALSE(form->Values().PollingSuspended);
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
    // Only the item for the port not in use can be chosen.
    EXPECT_TRUE(UseComm1Enabled());
    EXPECT_FALSE(UseComm2Enabled());
    // The value is matched between CRLFs, so Comm Port=21 would not pass.
    EXPECT_NE(ReadFile(Ini()).find("\r\nComm Port=2\r\n"), std::string::npos);
    EXPECT_EQ(Find<QLabel>("lblRomId")->text().toStdString(), OtherRomIdText);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Whatever was read through the old port is not the new port's board: until the cycle has read
// each reading there, the log leaves it blank.
TEST_F(PortSwitchTest, NoReadingOfTheOldPortCountsAsReadOnTheNewOne) {
    const RegisterMonitor& monitor = form->Monitor();
    // Waits for a whole cycle with no tick in flight, so every reading has been read once on port
    // 1.
    RunUntil([&] { return monitor.CycleCount() >= 1 && !monitor.TickRunning(); });
    ASSERT_TRUE(monitor.State().Unread.none());
    Action("mnuOptionsUseComm2")->trigger();
    // The switch marks every reading unread again.
    EXPECT_TRUE(monitor.State().Unread.all());
    const int cycles = monitor.CycleCount();
    RunUntil([&] { return monitor.CycleCount() > cycles && !monitor.TickRunning(); });
    EXPECT_TRUE(monitor.State().Unread.none());
}

TEST_F(PortSwitchTest, SuccessWithScanUntickedLeavesPollingOff) {
    form->Polling().SetScanChecked(false);
    Action("mnuOptionsUseComm2")->trigger();
    EXPECT_EQ(form->Values().CommPortNumber, 2);
    EXPECT_FALSE(form->Polling().PollingTimer().Enabled());
}

// name is the test-name suffix, result what opening port 2 returns, and message the exact dialog
// text expected.
struct SwitchFailure {
    const char* name;
    Result result;
    std::string message;
};

class PortSwitchFailure : public PortSwitchTest, public ::testing::WithParamInterface<SwitchFailure> {};

TEST_P(PortSwitchFailure, LeavesTheOldSettingAndNoPort) {
    port.SetOpenResult(2, GetParam().result);
    const std::string settingsBefore = ReadFile(Ini());
    Action("mnuOptionsUseComm2")->trigger();

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, GetParam().message);
    EXPECT_FALSE(form->Values().CommOk);
    EXPECT_FALSE(port.PortOpen());
    // Port 1 was closed before port 2 failed to open, so no port is left open.
    EXPECT_EQ(port.CloseCount(), 1);
    EXPECT_EQ(form->Values().CommPortNumber, 1);
    EXPECT_EQ(ReadFile(Ini()), settingsBefore);
    EXPECT_FALSE(form->Values().PollingSuspended);
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled()); // polling keeps its state
    EXPECT_TRUE(UseComm1Enabled());
    // The Use Comm 2 item stays disabled after the failure, so Use Comm 1 is the only way back.
    EXPECT_FALSE(UseComm2Enabled());
    EXPECT_TRUE(SentFrames().empty());

    // The way back is the other item.
    dialogs.Clear();
    Action("mnuOptionsUseComm1")->trigger();
    EXPECT_TRUE(form->Values().CommOk);
    EXPECT_TRUE(port.PortOpen());
    EXPECT_FALSE(UseComm1Enabled());
    EXPECT_TRUE(UseComm2Enabled());
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The last argument names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Failures, PortSwitchFailure,
    ::testing::Values(SwitchFailure{"DeviceMissing",
                                    {SerialError::PortNotAvailable, "No such file or directory"},
                                    "Comm Port 2 is not available on this computer. You may use the options "
                                    "menu to change the port."},
                      SwitchFailure{
                          "HeldByAnotherProgram",
                          {SerialError::PortInUse, "Device or resource busy"},
                          "Another Program already has port 2 opened. Please close the other program first. "
                          "You may use the Options menu to change the port."}),
    [](const ::testing::TestParamInfo<SwitchFailure>& testCase) { return std::string(testCase.param.name); });

TEST_F(PortSwitchTest, SecondSwitchDuringTheWaitsIsIgnored) {
    // Port 1's item is enabled while the switch to port 2 waits; a click on it must not tear the
    // half-opened port down again.
    runtime.ScheduleAfter(0.7, [this] { Action("mnuOptionsUseComm1")->trigger(); });
    runtime.ScheduleAfter(1.7, [this] { Action("mnuOptionsUseComm1")->trigger(); });
    Action("mnuOptionsUseComm2")->trigger();
    // Port 1 is never reopened, so both clicks were dropped.
    EXPECT_EQ(port.OpenedPorts(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(form->Values().CommOk);
    EXPECT_EQ(form->Values().CommPortNumber, 2);
    EXPECT_TRUE(dialogs.Messages().empty());
}

} // namespace
} // namespace quorvel::test
