// What panel 1 of the status bar says while polling runs and while it does not, and the whole
// program across an unplugged board: polling stops, the log goes on with blanks for what was not
// read, and everything resumes by itself when the device is back.
#include "app/LinkStatus.h"

#include "AppFixture.h"
#include "app/RomIdLabel.h"
#include "app/StatusBar.h"
#include "logging/CsvLog.h"
#include "monitor/RegisterMonitor.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace quorvel::test {
namespace {

constexpr const char* Ok = "Communication Status OK";

class LinkStatusTest : public AppFixture {
protected:
    std::string Panel1() const { return form->Status().Panel(1)->text().toStdString(); }
    void OpenMenu(const char* name) { emit Find<QMenu>(name)->aboutToShow(); }
};

TEST_F(LinkStatusTest, NeverSaysOkWhileNothingPolls) {
    Start();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string panel1;
    };
    const std::string port2Missing =
        " - port 2 is not open: /dev/ttyS1 (the system's usual name for port 2). "
        "Options > Choose Port... picks another device.";
    const Step steps[] = {
        {"polling", [] {}, Ok},
        {"Scan unticked", [this] { form->Monitor().SetScanChecked(false); },
         "Polling off: Scan is not ticked"},
        {"Scan ticked again", [this] { form->Monitor().SetScanChecked(true); }, Ok},
        {"menu opened", [this] { OpenMenu("mnuHelp"); },
         "Polling paused by the menu; it resumes when the pointer is over the window"},
        {"pointer over the window", [this] { form->SurfaceMouseMove(); }, Ok},
        {"switch to a port that is not there, from the menu",
         [this] {
             port.SetOpenResult(2, {SerialError::PortNotAvailable, "No such file or directory"});
             OpenMenu("mnuOptions");
             Action("mnuOptionsUseComm2")->trigger();
         },
         "Polling paused by the menu; it resumes when the pointer is over the window" + port2Missing},
        {"polling again without a port",
         [this] {
             form->SurfaceMouseMove();
             runtime.Advance(0.5);
         },
         "RS-232 Communication Lost" + port2Missing},
        {"back to port 1",
         [this] {
             Action("mnuOptionsUseComm1")->trigger();
             runtime.Advance(0.5);
         },
         Ok},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        runtime.Advance(0.5);
        EXPECT_EQ(Panel1(), step.panel1);
    }
    EXPECT_EQ(dialogs.Messages().size(), 1u) << "the port message of the failed switch, once";
}

TEST_F(LinkStatusTest, WhileACommandHoldsTheChipThePanelSaysSo) {
    Start();
    runtime.Advance(0.5);
    std::string during;
    form->ChipAccess().RunCommand([&] {
        during = Panel1();
        runtime.Advance(0.5);
    });
    EXPECT_EQ(during, "Polling paused while a command uses the chip");
    runtime.Advance(0.5);
    EXPECT_EQ(Panel1(), Ok);
}

// A board that stops answering while its device stays: after each failed read the panel says so,
// and once a whole cycle has brought nothing, which board does not answer; when it answers again
// the panel says that for a cycle and then only what each read says.
TEST_F(LinkStatusTest, ABoardSilentForAWholeCycleIsNamedAndItsReturnIsToldOnce) {
    Start();
    RunUntil([&] { return form->Monitor().CycleCount() >= 1 && !form->Monitor().TickRunning(); });
    port.SetResponder(nullptr);
    const std::string silent = "RS-232 Communication Lost - the board on /dev/ttyS0 does not answer";
    std::vector<std::string> seen;
    RunUntil([&] {
        if (seen.empty() || seen.back() != Panel1())
            seen.push_back(Panel1());
        return Panel1() == silent;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{Ok, "RS-232 Communication Lost", silent}));
    EXPECT_EQ(form->Monitor().CurrentLinkState(), LinkState::Silent);

    port.SetResponder(ScriptedPort::Board(memory));
    RunUntil([&] { return Panel1() != silent; });
    EXPECT_EQ(Panel1(), std::string(Ok) + " - the board on /dev/ttyS0 answers again");
    const int cycles = form->Monitor().CycleCount();
    RunUntil([&] { return form->Monitor().CycleCount() > cycles + 1; });
    EXPECT_EQ(Panel1(), Ok);
    EXPECT_EQ(form->Monitor().CurrentLinkState(), LinkState::Up);
}

// Polling held back by a menu or a command keeps the last readings in the log, and the CSV says
// the link was paused there rather than up.
TEST_F(LinkStatusTest, SamplesWhileAMenuOrACommandHoldsPollingAreMarkedPausedInTheCsv) {
    WriteFile(Ini(), "[Logging]\r\nLog Rate=1\r\nWrite CSV=True\r\n");
    const std::string logPath = folder + "/held.LOG";
    Start();
    RunUntil([&] { return form->Monitor().CycleCount() >= 1 && !form->Monitor().TickRunning(); });
    dialogs.QueueFile(logPath);
    Action("mnuLog")->trigger();
    runtime.Advance(1.5);
    OpenMenu("mnuHelp");
    runtime.Advance(2.0);
    form->SurfaceMouseMove();
    runtime.Advance(1.0);
    form->ChipAccess().RunCommand([&] { runtime.Advance(2.0); });
    runtime.Advance(1.0);
    Action("mnuLog")->trigger();

    std::vector<std::vector<std::string>> records;
    ASSERT_TRUE(ReadCsvRecords(FileBytes(folder + "/held.csv"), records).Ok());
    const std::vector<QStringList> samples = LogSampleFields(logPath);
    ASSERT_EQ(records.size(), samples.size() + 1);
    std::string links;
    for (std::size_t i = 1; i < records.size(); ++i) {
        links += records[i].back() == "paused" ? 'p' : records[i].back() == "up" ? 'u' : '?';
        // The log keeps the values read last, held or not.
        EXPECT_EQ(samples[i - 1], samples.front()) << i;
        EXPECT_FALSE(samples[i - 1].contains(QString())) << i;
    }
    EXPECT_EQ(links, "uppupp"
                     "u");
}

TEST_F(LinkStatusTest, APortThatDidNotOpenAtStartIsNamedWithWhereItsNameCameFrom) {
    port.SetOpenResult(1, {SerialError::PortNotAvailable, "No such file or directory"});
    port.SetDevice(1, PortDevice("/dev/ttyUSB0", Ini()));
    Start();
    runtime.Advance(0.5);
    EXPECT_EQ(Panel1(), "RS-232 Communication Lost - port 1 is not open: /dev/ttyUSB0 ([Ports] of " + Ini() +
                            "). Options > Choose Port... picks another device.");
    EXPECT_EQ(form->Status().Panel(1)->toolTip().toStdString(), Panel1()) << "readable in full";
}

// A "Comm Port" that is not a number makes port 0, which no device stands for: no name is made up.
TEST_F(LinkStatusTest, PortZeroIsNotPassedOffAsADevice) {
    WriteFile(Ini(), "[System]\r\nComm Port=x\r\n");
    port.SetOpenResult(0, {SerialError::PortNotAvailable, "No such port"});
    Start();
    runtime.Advance(0.5);
    ASSERT_EQ(form->Values().CommPortNumber, 0);
    EXPECT_EQ(Panel1(), "RS-232 Communication Lost - port 0 is not open: port numbers start at 1. "
                        "Options > Choose Port... picks another device.");
    EXPECT_EQ(DefaultPortDevice(0), "");
    EXPECT_EQ(DefaultPortDevice(-3), "");
}

TEST_F(LinkStatusTest, AnUnpluggedBoardComesBackByItselfAndTheLogMarksTheGap) {
    WriteFile(Ini(), "[Logging]\r\nLog Rate=1\r\n");
    const std::string logPath = folder + "/gap.LOG";
    Start();
    RunUntil([&] { return form->Monitor().CycleCount() >= 1 && !form->Monitor().TickRunning(); });
    dialogs.QueueFile(logPath);
    Action("mnuLog")->trigger();
    runtime.Advance(2.5);

    port.Vanish();
    EXPECT_EQ(Panel1(),
              "Link down: /dev/ttyS0 (port 1) has gone away; polling resumes by itself when it is back.");
    const std::size_t framesAtUnplug = port.Frames().size();
    runtime.Advance(3.0);
    EXPECT_EQ(port.Frames().size(), framesAtUnplug) << "no polling while the device is gone";

    PutInAnotherChip(); // behind the board that comes back
    port.Return(1);
    const double back = runtime.NowSeconds();
    RunUntil([&] { return Panel1() == Ok; }, 2.0);
    EXPECT_LT(runtime.NowSeconds() - back, 2.0);
    EXPECT_EQ(Find<QLabel>("lblRomId")->text().toStdString(), OtherRomIdText);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, DifferentChipText(RomIdText, OtherRomIdText));

    // A whole cycle later every reading is the chip's again.
    const int cycles = form->Monitor().CycleCount();
    RunUntil([&] { return form->Monitor().CycleCount() > cycles + 1; });
    runtime.Advance(1.5);
    Action("mnuLog")->trigger();

    const std::vector<QStringList> samples = LogSampleFields(logPath);
    ASSERT_GE(samples.size(), 8u);
    auto blanks = [](const QStringList& fields) {
        return std::count_if(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
    };
    for (const QStringList& fields : samples)
        EXPECT_EQ(fields.size(), 9);
    // Whole samples before the gap; at least three blank ones (a second each while the device was
    // gone); then the readings come back one by one as the cycle reads them again.
    const auto gap =
        std::find_if(samples.begin(), samples.end(), [&](const QStringList& f) { return blanks(f) > 0; });
    ASSERT_NE(gap, samples.begin());
    ASSERT_GE(samples.end() - gap, 3);
    for (auto sample = gap; sample != gap + 3; ++sample)
        EXPECT_EQ(blanks(*sample), 9);
    for (auto sample = gap + 1; sample != samples.end(); ++sample)
        EXPECT_LE(blanks(*sample), blanks(*(sample - 1))) << "a reading taken again stays taken";
    EXPECT_EQ(blanks(samples.back()), 0) << "after the return";
}

// A ROM ID that no read at start-up gave whole is shown as unread and left out of the log's header;
// it is read again once a polling cycle, and the return after it was read claims no other chip.
TEST_F(LinkStatusTest, ARomIdUnreadAtStartIsMarkedReadAgainWhilePollingAndNamesNoOtherChip) {
    bool lose = true;
    int lastByteReads = 0;
    port.SetResponder([&, board = ScriptedPort::Board(memory)](const ScriptedPort::Bytes& frame) {
        if (frame == Frame('P', 0x7F, 0)) {
            ++lastByteReads;
            if (lose)
                return std::vector<ScriptedPort::ReplyPiece>{};
        }
        return board(frame);
    });
    Start();
    const QLabel* lblRomId = Find<QLabel>("lblRomId");
    EXPECT_EQ(lblRomId->text().toStdString(), RomIdLabel::UnreadText);
    EXPECT_EQ(lastByteReads, 3);
    EXPECT_NE(lblRomId->toolTip().toStdString().find("not every byte was answered"), std::string::npos)
        << lblRomId->toolTip().toStdString();

    const std::string logPath = folder + "/unread.LOG";
    dialogs.QueueFile(logPath);
    Action("mnuLog")->trigger();
    const std::string header = ReadFile(logPath);
    EXPECT_NE(header.find("\r\nROM ID: \r\n"), std::string::npos) << header;

    // Once a polling cycle, one read of the eight bytes, with polling shown as running all along.
    const std::int32_t cycles = form->Monitor().CycleCount();
    RunUntil([&] { return form->Monitor().CycleCount() == cycles + 2; });
    EXPECT_EQ(lastByteReads, 3 + 2);
    EXPECT_EQ(Panel1(), Ok);
    lose = false;
    RunUntil([&] { return lblRomId->text().toStdString() == RomIdText; });
    EXPECT_EQ(lastByteReads, 3 + 3);
    EXPECT_LE(form->Monitor().CycleCount(), cycles + 3);
    EXPECT_TRUE(lblRomId->toolTip().isEmpty());
    runtime.Advance(10.0);
    EXPECT_EQ(lastByteReads, 6) << "a valid ID is not read again";

    port.Vanish();
    port.Return(1);
    runtime.Advance(2.0);
    EXPECT_EQ(Panel1(), Ok);
    EXPECT_EQ(lblRomId->text().toStdString(), RomIdText);
    EXPECT_TRUE(dialogs.Messages().empty());
    Action("mnuLog")->trigger();
}

const std::string LinkLost =
    "\n\nThe serial device went away during the command. The program takes the link up "
    "again by itself when the device is back; then write again.";

// A command that writes chip memory, cut by the unplug at its twelfth frame.
struct CutCommand {
    const char* name;
    int page;
    const char* button;
    std::string message;
};

class UnplugDuringACommand : public AppFixture, public ::testing::WithParamInterface<CutCommand> {};

TEST_P(UnplugDuringACommand, EndsSayingWhichWritesMayNotHaveReachedTheChip) {
    Start();
    form->TxtPageClick(GetParam().page);
    Find<QPushButton>(GetParam().button)->setEnabled(true);
    port.ClearFrames();
    port.SetResponder([this, board = ScriptedPort::Board(memory)](const ScriptedPort::Bytes& frame) {
        if (port.Frames().size() == 12) {
            runtime.ScheduleAfter(0.01, [this] { port.Vanish(); });
            return std::vector<ScriptedPort::ReplyPiece>{};
        }
        return board(frame);
    });
    Find<QPushButton>(GetParam().button)->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, GetParam().message);
    EXPECT_EQ(port.Frames().size(), 12u) << "nothing more was sent once the board was gone";

    port.Return(1);
    runtime.Advance(2.0);
    EXPECT_EQ(form->Status().Panel(1)->text().toStdString(), Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UnplugDuringACommand,
    ::testing::Values(CutCommand{"WriteFlash", 2, "cmdWriteAllFlash",
                                 "Flash programming stopped: the write for address 23 got no "
                                 "valid reply. Addresses 23 to 5F may not hold their new "
                                 "values." +
                                     LinkLost},
                      CutCommand{"WriteRam", 1, "cmdWriteAllRam",
                                 "Writing RAM stopped: the write to address 0B got no valid "
                                 "reply. Addresses 0B to 1F may not hold their new values." +
                                     LinkLost}),
    [](const ::testing::TestParamInfo<CutCommand>& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace quorvel::test
