// Every command that talks to the chip, clicked while a polling tick waits for one of its replies:
// the tick keeps its own replies, the command's frames follow the tick's as one block, and the
// readings, the grid and the data log hold the chip's values throughout.
#include "AppFixture.h"
#include "app/StatusBar.h"
#include "editors/EditorFixture.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RegisterMonitor.h"
#include "monitor/RegisterTable.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <set>

namespace quorvel::test {
namespace {

enum Page { Registers = 0, Ram = 1, Flash = 2 };

class CommandsDuringPolling;

// A command as the user gives it: the page it is on, what has to happen before (an editor opened,
// a button enabled as an image file would), and the click itself.
struct CommandKind {
    const char* name;
    Page page;
    std::function<void(CommandsDuringPolling&)> prepare;
    std::function<void(CommandsDuringPolling&)> click;
};

void PrintTo(const CommandKind& command, std::ostream* out) {
    *out << command.name;
}

// A point of the polling cycle to click at: one of the three exchanges of the tick of `step`.
struct ClickPoint {
    int step;
    std::vector<int> reads; // the tick's frames
    int exchange;
};

class CommandsDuringPolling : public AppFixture, public ::testing::WithParamInterface<CommandKind> {
public:
    void ClickButton(const char* name) { Find<QPushButton>(name)->click(); }
    void EnableButton(const char* name) { Find<QPushButton>(name)->setEnabled(true); }
    void ClickGridCell(const char* grid, int row, int column) {
        ClickCell(Find<QTableWidget>(grid), row, column);
    }
    void Enter(const char* editor, const char* text) { TypeAndEnter(Find<QLineEdit>(editor), text); }
    // The port item that is enabled: the switch goes to the other port each time.
    void SwitchPort() {
        QAction* useComm2 = Action("mnuOptionsUseComm2");
        (useComm2->isEnabled() ? useComm2 : Action("mnuOptionsUseComm1"))->trigger();
    }

protected:
    // Registers that hold still, and RAM and flash bytes unlike any of them, so that a reply taken
    // by the wrong sequence shows.
    void FillChip() {
        const std::pair<int, int> registers[] = {{0x60, 0xA8}, {0x61, 0x04}, {0x63, 0x20}, {0x64, 0x8E},
                                                 {0x65, 0x00}, {0x66, 0x10}, {0x67, 0x34}, {0x68, 0x12},
                                                 {0x69, 0x01}, {0x6A, 0x01}, {0x6B, 0xE8}, {0x6C, 0x03},
                                                 {0x6D, 0x2C}, {0x6E, 0x01}, {0x71, 0x40}, {0x72, 0x9D}};
        for (const auto& [address, value] : registers)
            memory[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
        // A valid ROM ID whose second byte, the gain trim, is -5.
        const std::uint8_t romId[] = {0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0xB5};
        std::copy(std::begin(romId), std::end(romId), memory.begin() + 0x78);
        for (int address = 0; address < 0x60; ++address)
            memory[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(0xC0 + address % 0x30);
    }
    RegisterMonitor& Monitor() const { return form->Monitor(); }
    // The readings of the register page, one text each, as the user sees and the log keeps them.
    std::vector<std::string> Readings() const {
        std::vector<std::string> texts;
        const auto* g = Find<RegisterGrid>("g");
        for (const RegisterRow& reg : RegisterTable)
            for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec})
                texts.push_back(g->Text(reg.row, col));
        for (const char* label : {"lblRawVltg", "lblOfstVltg", "lblCorrFactor", "lblVltg", "lblTemperature"})
            texts.push_back(Find<QLabel>(label)->text().toStdString());
        const MonitorState& state = Monitor().State();
        for (std::int32_t value : {state.Dcr, state.Ccr, state.Scr, state.Dtc, state.Ctc,
                                   std::int32_t{state.ClrReg}, std::int32_t{state.ModeWoe}})
            texts.push_back(std::to_string(value));
        texts.push_back(std::to_string(state.TemperatureK) + " " + state.BatRegsText);
        return texts;
    }
    // The register values of each sample line of the log.
    std::vector<std::string> LogSamples() const {
        std::vector<std::string> samples;
        for (const QStringList& fields : LogSampleFields(logPath))
            samples.push_back(fields.join(u' ').simplified().toStdString());
        return samples;
    }

    std::string logPath = folder + "/chip.LOG";
};

// The polling cycle's reads; the gain trim (0x79) is also the second ROM ID byte, which a port
// switch reads right after 0x78.
bool PollingRead(const ScriptedPort::Bytes& frame, const ScriptedPort::Bytes* before) {
    static const std::set<int> polled{0x60, 0x61, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                      0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x71, 0x72, 0x79};
    if (frame[2] == 0x79 && before && (*before)[1] == 'P' && (*before)[2] == 0x78)
        return false;
    return frame[1] == 'P' && polled.count(frame[2]) != 0;
}

TEST_P(CommandsDuringPolling, StartsWhenTheTickEndsAndLeavesEveryReadingRight) {
    const CommandKind& command = GetParam();
    const bool switchesPort = std::string(command.name) == "PortSwitch";
    WriteFile(Ini(), "[Logging]\r\nLog Rate=1\r\n");
    FillChip();
    Start();
    form->TxtPageClick(command.page);
    // One whole cycle first: from then on every reading is the chip's, and must stay so.
    RunUntil([&] { return Monitor().CycleCount() >= 1 && !Monitor().TickRunning(); });
    const std::vector<std::string> chipReadings = Readings();
    EXPECT_NE(std::find(chipReadings.begin(), chipReadings.end(), "DCR=300"), chipReadings.end());
    dialogs.QueueFile(logPath);
    Action("mnuLog")->trigger();
    RunUntil([&] { return LogSamples().size() >= 2; });
    const std::string chipSample = LogSamples().back();
    EXPECT_EQ(chipSample, "300 1000 257 4660 4096 142 32 298 9D 40");

    const std::vector<int> dcrPair{0x6E, 0x6D, 0x6E};
    const std::vector<int> voltage{0x72, 0x71, 0x79};
    const ClickPoint points[] = {{14, dcrPair, 0}, {14, dcrPair, 1}, {14, dcrPair, 2},
                                 {18, voltage, 0}, {18, voltage, 1}, {18, voltage, 2}};
    for (const ClickPoint& point : points) {
        SCOPED_TRACE("step " + std::to_string(point.step) + ", exchange " + std::to_string(point.exchange));
        Monitor().SetScanChecked(true); // Sleep left it off
        if (command.prepare)
            command.prepare(*this);

        // Click while the tick of the step waits for the reply to its frame number `exchange`.
        RunUntil([&] { return Monitor().PollStep() == point.step - 1 && !Monitor().TickRunning(); });
        const std::size_t firstFrame = port.Frames().size();
        bool clicked = false;
        port.SetResponder([&, board = ScriptedPort::Board(memory)](const ScriptedPort::Bytes& frame) {
            if (port.Frames().size() == firstFrame + static_cast<std::size_t>(point.exchange) + 1) {
                // Into the wait after the frame's reply came: the tick is inside Delay.
                runtime.ScheduleAfter(form->Values().CommDelay / 2, [&] {
                    EXPECT_TRUE(Monitor().TickRunning());
                    command.click(*this);
                    clicked = true;
                });
            }
            return board(frame);
        });
        RunUntil([&] { return clicked && !form->ChipAccess().CommandActive() && !Monitor().TickRunning(); });
        port.SetResponder(ScriptedPort::Board(memory)); // the one above refers to this iteration
        // The step after the tick shows what it read (the high byte of a pair).
        if (Monitor().ScanChecked()) {
            const int step = Monitor().PollStep();
            RunUntil([&] { return Monitor().PollStep() != step && !Monitor().TickRunning(); });
        }
        const std::size_t samplesBefore = LogSamples().size();
        RunUntil([&] { return LogSamples().size() > samplesBefore; });

        EXPECT_EQ(Readings(), chipReadings);
        // Sleep leaves Scan unticked: the status bar says so instead of the last tick's word.
        EXPECT_EQ(form->Status().Panel(1)->text().toStdString(),
                  Monitor().ScanChecked() ? "Communication Status OK" : "Polling off: Scan is not ticked");
        // What was read through the old port counts as read on the new one only once the cycle has
        // read it there: the samples after a switch are checked at the end.
        if (!switchesPort) {
            EXPECT_EQ(LogSamples().back(), chipSample);
        }
        EXPECT_EQ(dialogs.Beeps(), 0);

        // The tick read its three registers to the end; the command's frames came after, in one block.
        std::vector<ScriptedPort::Bytes> frames;
        for (std::size_t i = firstFrame; i < port.Frames().size(); ++i)
            frames.push_back(port.Frames()[i].bytes);
        ASSERT_GE(frames.size(), point.reads.size());
        for (std::size_t i = 0; i < point.reads.size(); ++i) {
            EXPECT_EQ(frames[i][1], 'P') << i;
            EXPECT_EQ(frames[i][2], point.reads[i]) << i;
        }
        std::vector<bool> polling;
        for (std::size_t i = 0; i < frames.size(); ++i)
            polling.push_back(PollingRead(frames[i], i > 0 ? &frames[i - 1] : nullptr));
        const auto first = std::find(polling.begin(), polling.end(), false);
        const auto last = std::find(polling.rbegin(), polling.rend(), false).base();
        if (first < last) {
            EXPECT_EQ(std::count(first, last, true), 0) << "polling frames among the command's";
        }
    }
    // Samples are the chip's readings, or, for a while after a port switch, blank where the new
    // port's board was not read yet.
    const std::vector<QStringList> fields = LogSampleFields(logPath);
    const std::vector<std::string> samples = LogSamples();
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!switchesPort || !fields[i].contains(QString())) {
            EXPECT_EQ(samples[i], chipSample);
        }
}

std::vector<CommandKind> Commands() {
    using Test = CommandsDuringPolling;
    auto button = [](const char* name) { return [name](Test& test) { test.ClickButton(name); }; };
    auto enable = [](const char* name) { return [name](Test& test) { test.EnableButton(name); }; };
    return {
        {"ReadFlash", Flash, nullptr, button("cmdReadFlash")},
        {"PageNumber", Flash, nullptr, [](Test& test) { test.ClickGridCell("ggg", 3, 0); }},
        {"FlashCell", Flash, nullptr, [](Test& test) { test.ClickGridCell("ggg", 1, 5); }},
        {"FlashByte", Flash, [](Test& test) { test.ClickGridCell("ggg", 1, 5); },
         [](Test& test) { test.Enter("txtFlashWrite", "3C"); }},
        {"WriteFlash", Flash, enable("cmdWriteAllFlash"), button("cmdWriteAllFlash")},
        {"ReadRam", Ram, nullptr, button("cmdReadRam")},
        {"RamByte", Ram, [](Test& test) { test.ClickGridCell("gg", 2, 16); },
         [](Test& test) { test.Enter("txtRamWrite", "5A"); }},
        {"WriteRam", Ram, enable("cmdWriteAllRam"), button("cmdWriteAllRam")},
        {"FlashToRam", Ram, nullptr, button("cmdFlash2Ram")},
        {"RamToFlash", Ram, enable("cmdRam2Flash"), button("cmdRam2Flash")},
        {"Sleep", Registers, nullptr, button("cmdSleep")},
        {"PortSwitch", Registers, nullptr, [](Test& test) { test.SwitchPort(); }},
    };
}

INSTANTIATE_TEST_SUITE_P(CommandKinds, CommandsDuringPolling, ::testing::ValuesIn(Commands()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace quorvel::test
