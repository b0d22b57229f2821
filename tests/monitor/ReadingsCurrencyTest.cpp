// Which readings hold a value read from the chip in this run, how the register page shows the ones
// that do not, and when the board counts as silent.
#include "MonitorFixture.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"

#include <QPalette>

namespace quorvel::test {
namespace {

constexpr std::array<Reading, ReadingCount> AllReadings{
    Reading::Dcr,     Reading::Ccr, Reading::Scr,         Reading::Dtc, Reading::Ctc,
    Reading::ModeWoe, Reading::Clr, Reading::Temperature, Reading::Bat,
};

class ReadingsCurrencyTest : public MonitorFixture {
protected:
    ReadingsCurrencyTest() {
        memory[0x60] = 0xA8;
        memory[0x61] = 0x04;
        memory[0x64] = 0x10;
        SetWord(0x6B, 1000);
        SetWord(0x6D, 300);
        memory[0x71] = 0x40;
        memory[0x72] = 0x9D;
        memory[0x79] = 0xFB;
    }
    // The board answers every frame but those addressed to `address`.
    void DropReplies(int address) {
        port.SetResponder([address, board = ScriptedPort::Board(memory)](const ScriptedPort::Bytes& frame) {
            return frame[2] == address ? std::vector<ScriptedPort::ReplyPiece>{} : board(frame);
        });
    }
    std::vector<Reading> Unread() const {
        std::vector<Reading> unread;
        for (Reading reading : AllReadings)
            if (monitor->State().NotRead(reading))
                unread.push_back(reading);
        return unread;
    }
    bool LabelGrey(const QString& name) const {
        return Find<QLabel>(name)->palette().color(QPalette::WindowText) == NotCurrentColor();
    }
    bool RowGrey(int row) const {
        bool grey = true;
        for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec})
            grey = grey && Grid().CellForeColor(row, col) == NotCurrentColor();
        return grey;
    }
    // The voltage panel, the temperature and the meters, each grey or not.
    void ExpectGrey(bool voltages, bool temperature, bool meters) const {
        for (const char* name : {"lblRawVltg", "lblOfstVltg", "lblCorrFactor", "lblVltg"})
            EXPECT_EQ(LabelGrey(name), voltages) << name;
        EXPECT_EQ(LabelGrey("lblTemperature"), temperature);
        for (const char* name : {"lblMeter0", "lblMeter1", "lblMeter2", "lblMeter6"})
            EXPECT_EQ(LabelGrey(name), meters) << name;
    }
};

TEST_F(ReadingsCurrencyTest, NothingCountsAsReadBeforeTheFirstCycleAndEverythingDoesAfterIt) {
    EXPECT_EQ(Unread(), std::vector<Reading>(AllReadings.begin(), AllReadings.end()));
    ExpectGrey(true, true, true);

    StartScan();
    RunCycles(1);
    EXPECT_EQ(Unread(), std::vector<Reading>{});
    ExpectGrey(false, false, false);
    for (int row = 1; row <= RegisterRowCount; ++row)
        EXPECT_FALSE(RowGrey(row)) << row;
    // Greyed or not, the texts are the readings' own.
    EXPECT_EQ(LabelText("lblVltg"), "3296.64");
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);
    EXPECT_EQ(silences, std::vector<bool>{});
}

struct FailingRegister {
    int address;
    std::vector<Reading> unread; // exactly the readings the register feeds
    std::vector<int> greyRows;
    bool voltages, temperature, meters;
};

TEST_F(ReadingsCurrencyTest, AFailedReadLeavesOnlyTheReadingsItsRegisterFeedsUnreadUntilItIsReadAgain) {
    const std::vector<FailingRegister> cases{
        {0x6D, {Reading::Dcr}, {3, 4}, false, false, true},
        {0x69, {Reading::Scr}, {7, 8}, false, false, false},
        {0x65, {Reading::Ctc}, {11, 12}, false, false, true},
        {0x64, {Reading::ModeWoe}, {13}, false, false, false},
        {0x63, {Reading::Clr}, {14}, false, false, false},
        {0x60, {Reading::Temperature}, {16}, false, true, false},
        {0x61, {Reading::Temperature}, {15}, false, true, false},
        // The gain trim is read by the voltage step alone.
        {0x79, {Reading::Bat}, {}, true, false, false},
    };
    StartScan();
    RunCycles(1);
    for (const FailingRegister& c : cases) {
        SCOPED_TRACE(c.address);
        DropReplies(c.address);
        RunCycles(2);
        EXPECT_EQ(Unread(), c.unread);
        ExpectGrey(c.voltages, c.temperature, c.meters);
        for (int row = 1; row <= RegisterRowCount; ++row)
            EXPECT_EQ(RowGrey(row), std::ranges::count(c.greyRows, row) > 0) << row;
        // Other registers answer all the time: the board is not silent.
        EXPECT_EQ(silences, std::vector<bool>{});

        port.SetResponder(ScriptedPort::Board(memory));
        RunCycles(1);
        EXPECT_EQ(Unread(), std::vector<Reading>{});
        ExpectGrey(false, false, false);
        for (int row : c.greyRows)
            EXPECT_FALSE(RowGrey(row)) << row;
    }
}

TEST_F(ReadingsCurrencyTest, ABoardThatMissesAWholeCycleIsSilentUntilItAnswersAgain) {
    StartScan();
    RunCycles(1);
    RunSteps(3); // in the middle of a cycle
    port.SetResponder(nullptr);
    const int stepsPerCycle = VoltageStep - FirstPollStep + 1;
    RunSteps(stepsPerCycle - 1);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Down);
    EXPECT_EQ(silences, std::vector<bool>{});
    RunSteps(1);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Silent);
    EXPECT_EQ(silences, std::vector<bool>{true});
    // Every reading failed within that cycle, and all that the page shows is grey.
    EXPECT_EQ(Unread(), std::vector<Reading>(AllReadings.begin(), AllReadings.end()));
    ExpectGrey(true, true, true);
    // The board is silent once, not once per step.
    RunCycles(1);
    EXPECT_EQ(silences, std::vector<bool>{true});
    EXPECT_EQ(LastStatus(), "RS-232 Communication Lost");

    port.SetResponder(ScriptedPort::Board(memory));
    RunSteps(1);
    EXPECT_EQ(silences, (std::vector<bool>{true, false}));
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);
    RunCycles(2);
    EXPECT_EQ(silences, (std::vector<bool>{true, false}));
    EXPECT_EQ(Unread(), std::vector<Reading>{});
}

TEST_F(ReadingsCurrencyTest, PollingHeldBackByAMenuACommandOrScanIsPausedAndKeepsItsReadings) {
    StartScan();
    RunCycles(1);
    ASSERT_EQ(monitor->CurrentLinkState(), LinkState::Up);

    owner.PausePolling(); // a menu opened
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Paused);
    owner.RestartPollingIfScanning();
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);

    LinkState during = LinkState::Up;
    ASSERT_TRUE(owner.RunCommand([&] { during = monitor->CurrentLinkState(); }));
    EXPECT_EQ(during, LinkState::Paused);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);

    monitor->SetScanChecked(false);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Paused);
    runtime.Advance(5);
    EXPECT_EQ(Unread(), std::vector<Reading>{});
    ExpectGrey(false, false, false);
}

TEST_F(ReadingsCurrencyTest, ADeviceThatGoesAwayLeavesEveryReadingUnreadAndTheBoardNotSilent) {
    StartScan();
    RunCycles(1);
    port.SetResponder(nullptr);
    RunCycles(2);
    ASSERT_EQ(monitor->CurrentLinkState(), LinkState::Silent);
    monitor->MarkReadingsNotRead();
    EXPECT_EQ(Unread(), std::vector<Reading>(AllReadings.begin(), AllReadings.end()));
    ExpectGrey(true, true, true);
    for (int row = 1; row <= RegisterRowCount; ++row)
        EXPECT_TRUE(RowGrey(row)) << row;
    // Whatever answers after the device is back is heard afresh; no "answers again" for it.
    port.SetResponder(ScriptedPort::Board(memory));
    RunCycles(1);
    EXPECT_EQ(silences, std::vector<bool>{true});
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);
}

} // namespace
} // namespace quorvel::test
