#include "monitor/PollingCycle.h"

#include "MonitorFixture.h"
#include "monitor/NumberFormat.h"
#include "monitor/RegisterControls.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

namespace quorvel::test {
namespace {

const QColor Yellow(255, 255, 0);
const QColor White(255, 255, 255);

class PollingCycleTest : public MonitorFixture {
protected:
    // A chip with a distinct value in every register.
    void FillChip() {
        memory[0x60] = 0xA8;   // TEMPL
        memory[0x61] = 0xFC;   // TEMPH: only the low three bits count -> 4, count 1192 = 298 K
        memory[0x63] = 0x00;   // CLR
        memory[0x64] = 0x8E;   // MODE/WOE: GPIEN, WOE code 7
        SetWord(0x65, 4096);   // CTC: one hour
        SetWord(0x67, 0x1234); // DTC
        SetWord(0x69, 1);      // SCR
        SetWord(0x6B, 1000);   // CCR: 152.5 mAh
        SetWord(0x6D, 300);    // DCR: 45.75 mAh
        memory[0x71] = 0x40;   // BATL
        memory[0x72] = 0x9D;   // BATH
        memory[0x79] = 0xFB;   // gain trim -0.005
    }
    QPushButton* Button(const QString& name) { return Find<QPushButton>(name); }
    void ChooseWoe(int index) { emit Find<QComboBox>("cboWOE")->activated(index); }
    void RunUntilStepDone(int step) {
        RunUntil([&] { return monitor->PollStep() == step && !monitor->TickRunning(); });
    }
};

TEST_F(PollingCycleTest, AFullCycleReadsTheRegistersInStepOrderAndFillsTheGrid) {
    FillChip();
    StartScan();
    RunCycles(1);

    EXPECT_EQ(ReadAddresses(), CycleReadOrder());
    for (const auto& frame : port.Frames()) {
        EXPECT_EQ(frame.bytes.size(), 5u);
        EXPECT_EQ(frame.bytes[0], 0xAA);
        EXPECT_EQ(frame.bytes[1], 'P');
        EXPECT_EQ(frame.bytes[4], 0x00);
    }

    struct RowTexts {
        int row;
        const char *binary, *hex, *dec, *total;
    };
    const std::vector<RowTexts> expected{
        {16, "10101000", "A8", "168", ""}, {15, "00000100", "04", "4", "K\u00B0=298"},
        {14, "00000000", "00", "0", ""},   {13, "10001110", "8E", "142", ""},
        {12, "00000000", "00", "0", ""},   {11, "00010000", "10", "16", "CTC=4096"},
        {10, "00110100", "34", "52", ""},  {9, "00010010", "12", "18", "DTC=4660"},
        {8, "00000001", "01", "1", ""},    {7, "00000000", "00", "0", "SCR=1"},
        {6, "11101000", "E8", "232", ""},  {5, "00000011", "03", "3", "CCR=1000"},
        {4, "00101100", "2C", "44", ""},   {3, "00000001", "01", "1", "DCR=300"},
        {2, "01000000", "40", "", ""},     {1, "10011101", "9D", "", ""},
    };
    for (const RowTexts& r : expected) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(Cell(r.row, GridCol::Binary), r.binary);
        EXPECT_EQ(Cell(r.row, GridCol::Hex), r.hex);
        EXPECT_EQ(Cell(r.row, GridCol::Dec), r.dec);
        EXPECT_EQ(Cell(r.row, GridCol::TotalDec), r.total);
    }

    EXPECT_EQ(LabelText("lblRawVltg"), "3279.36");
    EXPECT_EQ(LabelText("lblOfstVltg"), "-24");
    EXPECT_EQ(LabelText("lblCorrFactor"), "-0.005");
    EXPECT_EQ(LabelText("lblVltg"), "3296.64");
    EXPECT_EQ(LabelText("lblTemperature"), "25.00    \u00B0C");
    EXPECT_EQ(LastStatus(), "Communication Status OK");

    const MonitorState& state = monitor->State();
    EXPECT_EQ(state.Dcr, 300);
    EXPECT_EQ(state.Ccr, 1000);
    EXPECT_EQ(state.Scr, 1);
    EXPECT_EQ(state.Dtc, 0x1234);
    EXPECT_EQ(state.Ctc, 4096);
    EXPECT_EQ(state.ModeWoe, 0x8E);
    EXPECT_EQ(state.ClrReg, 0);
    EXPECT_FLOAT_EQ(state.TemperatureK, 298.0f);
    EXPECT_EQ(state.BatRegsText, "9D 40");
    EXPECT_FLOAT_EQ(monitor->Readings().CcrMah, 152.5f);
    EXPECT_FLOAT_EQ(monitor->Readings().CtcHours, 1.0f);
    EXPECT_FLOAT_EQ(monitor->Readings().TemperatureC, 25.0f);
    EXPECT_EQ(monitor->CycleCount(), 1);
    EXPECT_EQ(monitor->PollStep(), 1);

    // Discharging (no direction bit, no earlier cycle): the meters were updated after the DCR step.
    EXPECT_EQ(LabelText("lblMeter0"), "106.8 mAh");
    EXPECT_EQ(LabelText("lblMeter1"), "06.47     %");
    EXPECT_EQ(LabelText("lblMeter2"), "00.27   hrs");
    EXPECT_EQ(LabelText("lblMeter4"), "25.00   \u00B0C");
    EXPECT_EQ(LabelText("lblMeter6"), "-0040  mA"); // 45.75 mAh over 4660/4096 h
    EXPECT_FALSE(Find<QWidget>("shpRSOC")->isHidden());
    // MODE/WOE 0x8E: GPIEN set hides the STAT level; WOE code 7 is the first list entry.
    EXPECT_TRUE(Find<QLabel>("lblStat")->isHidden());
    EXPECT_EQ(LabelText("lblStat"), "Low");
    EXPECT_TRUE(Find<QPushButton>("chkGPIEN")->isChecked());
    EXPECT_EQ(Find<QComboBox>("cboWOE")->currentText(), "woe=0.502");
    EXPECT_FALSE(monitor->Pending().WriteRequested);
}

TEST_F(PollingCycleTest, TheHighlightMovesFromRowToRow) {
    for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec})
        Grid().SetCellBackColor(1, col, Yellow);
    StartScan();
    RunSteps(1);
    // The first tick runs step 2 (TEMPL, row 16) and removes the highlight of row 1.
    EXPECT_EQ(monitor->PollStep(), 2);
    EXPECT_EQ(ReadAddresses(), std::vector<int>{0x60});
    for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec}) {
        EXPECT_EQ(Grid().CellBackColor(1, col), White);
        EXPECT_EQ(Grid().CellBackColor(16, col), Yellow);
    }
    RunSteps(1);
    EXPECT_EQ(Grid().CellBackColor(16, GridCol::Hex), White);
    EXPECT_EQ(Grid().CellBackColor(15, GridCol::Hex), Yellow);
    EXPECT_EQ(Grid().CellBackColor(15, GridCol::TotalDec), White); // only Binary, Hex and Dec light up
}

TEST_F(PollingCycleTest, TheDirectionFollowsTheChipAndTheCountersFromTheSecondCycleOn) {
    SetWord(0x6B, 1000); // a CCR "rise" from 0 in the first cycle decides nothing
    StartScan();
    RunCycles(1);
    EXPECT_EQ(LabelText("lblextra2"), "");
    EXPECT_FALSE(monitor->Readings().IsCharging);

    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* direction;
        bool charging;
    };
    const std::vector<Change> changes{
        {"CCR rises", [&] { SetWord(0x6B, 1100); }, "Charging", true},
        {"DCR rises", [&] { SetWord(0x6D, 50); }, "Discharge", false},
        {"CCR falls after a clear", [&] { SetWord(0x6B, 3); }, "Discharge", false},
        {"CTC rises", [&] { SetWord(0x65, 10); }, "Charging", true},
        {"DTC rises", [&] { SetWord(0x67, 10); }, "Discharge", false},
        {"STC and STD both set", [&] { memory[0x64] = 0x30; }, "Charging", true},
        {"STD set", [&] { memory[0x64] = 0x10; }, "Discharge", false},
        {"neither bit", [&] { memory[0x64] = 0x00; }, "Discharge", false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        RunCycles(1);
        EXPECT_EQ(LabelText("lblextra2"), change.direction);
        EXPECT_EQ(monitor->Readings().IsCharging, change.charging);
    }
}

TEST_F(PollingCycleTest, AQueuedClearIsWrittenAtTheEndOfTheNextTickAndItsCounterIsReadNext) {
    FillChip();
    StartScan();
    RunUntilStepDone(7);
    const std::size_t before = port.Frames().size();
    Button("cmdClr2")->click();
    EXPECT_FALSE(Button("cmdClr2")->isEnabled());
    EXPECT_EQ(port.Frames().size(), before); // the control never talks to the chip itself
    EXPECT_TRUE(monitor->Pending().WriteRequested);
    EXPECT_EQ(monitor->Pending().WriteRow, 9);

    RunSteps(1); // step 8 reads the DTC pair, then the write goes out
    const std::vector<Sent> expected{{'P', 0x68, 0}, {'P', 0x67, 0}, {'P', 0x68, 0}, {'Q', 0x63, 0x04}};
    EXPECT_EQ(SentFrames(before), expected);
    EXPECT_EQ(monitor->PollStep(), 9);
    EXPECT_TRUE(Button("cmdClr2")->isEnabled());
    EXPECT_EQ(Grid().CellBackColor(10, GridCol::Hex), White);

    RunSteps(1); // step 10: the SCR pair, the register just cleared
    EXPECT_EQ(ReadAddresses(before + 4), (std::vector<int>{0x6A, 0x69, 0x6A}));
    EXPECT_EQ(Grid().CellBackColor(8, GridCol::Hex), Yellow);
}

TEST_F(PollingCycleTest, TheVoltageStepLeavesAQueuedWriteForTheNextTickWhichThenReadsModeWoe) {
    FillChip();
    StartScan();
    RunUntilStepDone(17);
    ChooseWoe(6); // "woe=3.516", code 1
    EXPECT_EQ(monitor->Pending().WriteValue, (0x8E & 0xF1) | 0x02);
    EXPECT_EQ(monitor->Pending().WriteRow, 4);

    const std::size_t before = port.Frames().size();
    RunSteps(1); // step 18
    EXPECT_EQ(ReadAddresses(before), (std::vector<int>{0x72, 0x71, 0x79}));
    EXPECT_EQ(SentFrames(before).size(), 3u);
    EXPECT_TRUE(monitor->Pending().WriteRequested);

    RunSteps(1); // step 2, then the write
    const std::vector<Sent> expected{{'P', 0x60, 0}, {'Q', 0x64, 0x82}};
    EXPECT_EQ(SentFrames(before + 3), expected);
    EXPECT_EQ(monitor->PollStep(), 4);
    RunSteps(1);
    EXPECT_EQ(ReadAddresses(before + 5), std::vector<int>{0x64});
}

TEST_F(PollingCycleTest, TheWoeListWritesOnlyAChoiceMadeInItsOpenList) {
    FillChip(); // MODE/WOE 0x8E: the list shows "woe=0.502", its first entry
    form.show();
    StartScan();
    RunCycles(1);
    auto* list = Find<QComboBox>("cboWOE");
    ASSERT_EQ(list->currentIndex(), 0);

    auto wheel = [list](int notches) {
        return [list, notches] {
            const QPointF inside(5, 5);
            QWheelEvent event(inside, list->mapToGlobal(inside), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list, &event);
        };
    };
    auto press = [list](Qt::Key key, const QString& text = QString()) {
        return [list, key, text] {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(list, &event);
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> strays{
        {"wheel down", wheel(-1)},
        {"wheel up after down", wheel(1)},
        {"down arrow", press(Qt::Key_Down)},
        {"end", press(Qt::Key_End)},
        {"page down", press(Qt::Key_PageDown)},
        {"typed w", press(Qt::Key_W, "w")},
        {"typed 1", press(Qt::Key_1, "1")},
    };
    const std::size_t before = port.Frames().size();
    for (const auto& [what, act] : strays) {
        SCOPED_TRACE(what);
        act();
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_FALSE(monitor->Pending().WriteRequested);
    }
    RunCycles(1);
    EXPECT_EQ(ReadAddresses(before).size(), SentFrames(before).size()) << "a write left for the chip";

    // A click on "woe=1.172" in the open list.
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    const QPoint entry = view->visualRect(list->model()->index(4, 0)).center();
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, entry, view->viewport()->mapToGlobal(entry), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    EXPECT_FALSE(view->isVisible());
    std::size_t chosen = port.Frames().size();
    RunUntil([&] { return !monitor->Pending().WriteRequested && !monitor->TickRunning(); });
    EXPECT_EQ(SentFrames(chosen).back(), (Sent{'Q', 0x64, 0x86}));

    // Down and Enter in the open list: the entry after the one the chip now holds.
    RunCycles(1);
    ASSERT_EQ(list->currentIndex(), 4);
    list->showPopup();
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Return}) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    chosen = port.Frames().size();
    RunUntil([&] { return !monitor->Pending().WriteRequested && !monitor->TickRunning(); });
    EXPECT_EQ(SentFrames(chosen).back(), (Sent{'Q', 0x64, 0x84}));
}

TEST_F(PollingCycleTest, AClearClickedWhileScanIsOffWaitsForTheNextTick) {
    FillChip();
    StartScan();
    RunSteps(3);
    monitor->SetScanChecked(false);
    EXPECT_FALSE(monitor->PollingTimer().Enabled());
    const std::size_t before = port.Frames().size();
    Button("cmdClr0")->click();
    runtime.Advance(3.0);
    EXPECT_EQ(port.Frames().size(), before);
    EXPECT_FALSE(Button("cmdClr0")->isEnabled());
    EXPECT_EQ(monitor->PollStep(), 4); // the cycle resumes where it stopped

    // Ticking Scan again: the next tick reads its step and then writes.
    monitor->SetScanChecked(true);
    RunSteps(1);
    const std::vector<Sent> resumed{{'P', 0x64, 0}, {'Q', 0x63, 0x01}};
    EXPECT_EQ(SentFrames(before), resumed);
    EXPECT_TRUE(Button("cmdClr0")->isEnabled());

    // A tick that runs with Scan unticked only carries out the write.
    monitor->SetScanChecked(false);
    Button("cmdClrAll")->click();
    EXPECT_EQ(monitor->PollStep(), 13); // where the first clear left the cycle
    const std::size_t second = port.Frames().size();
    monitor->PollingTimer().SetEnabled(true);
    RunUntil([&] { return !monitor->Pending().WriteRequested && !monitor->TickRunning(); });
    monitor->PollingTimer().SetEnabled(false);
    const std::vector<Sent> onlyWrite{{'Q', 0x63, 0x1F}};
    EXPECT_EQ(SentFrames(second), onlyWrite);
    EXPECT_TRUE(Button("cmdClrAll")->isEnabled());
    EXPECT_EQ(monitor->PollStep(), 3);
}

TEST_F(PollingCycleTest, OfTwoRequestsBeforeATickOnlyTheLastIsWritten) {
    FillChip();
    StartScan();
    RunUntilStepDone(3);
    const std::size_t before = port.Frames().size();
    Button("cmdClr0")->click();
    ChooseWoe(0);
    RunSteps(1);
    // MODE/WOE (step 5) has not been read yet: the WOE choice composes with the start value 0.
    const std::vector<Sent> expected{{'P', 0x63, 0}, {'Q', 0x64, 0x0E}};
    EXPECT_EQ(SentFrames(before), expected);
    EXPECT_TRUE(Button("cmdClr0")->isEnabled()); // re-enabled all the same
}

TEST_F(PollingCycleTest, TheTicksOwnUpdateOfTheTogglesLeavesAQueuedClearAlone) {
    FillChip(); // MODE/WOE 0x8E: the tick checks GPIEN by program
    StartScan();
    RunUntilStepDone(4);
    Button("cmdClr1")->click();
    const std::size_t before = port.Frames().size();
    RunSteps(1); // step 5: MODE/WOE read, toggles set by program, then the clear is written
    const std::vector<Sent> expected{{'P', 0x64, 0}, {'Q', 0x63, 0x02}};
    EXPECT_EQ(SentFrames(before), expected);
    EXPECT_TRUE(Find<QPushButton>("chkGPIEN")->isChecked());
}

TEST_F(PollingCycleTest, ClrRegHoldsTheClrByteAsReadAndTheClearsComposeFromIt) {
    FillChip();
    memory[0x63] = 0x24; // a reserved bit and a pending SCR clear
    StartScan();
    RunUntilStepDone(4);
    EXPECT_EQ(monitor->State().ClrReg, 0x24);
    auto* scrBit = dynamic_cast<BitBox*>(Find<QWidget>("txtBitBold2"));
    auto* dcrBit = dynamic_cast<BitBox*>(Find<QWidget>("txtBitBold0"));
    EXPECT_TRUE(scrBit->Bold());
    EXPECT_FALSE(dcrBit->Bold());
    Button("cmdClr0")->click();
    EXPECT_EQ(monitor->Pending().WriteValue, 0x25);
    Button("cmdClrAll")->click();
    EXPECT_EQ(monitor->Pending().WriteValue, 0x3F);
}

TEST_F(PollingCycleTest, SleepArmsAndSendsTheSleepCommandThenStopsPolling) {
    StartScan();
    RunSteps(2);
    const std::size_t before = port.Frames().size();
    const double clickedAt = runtime.NowSeconds();
    Button("cmdSleep")->click();

    const std::vector<Sent> expected{{'Q', 0x62, 0x00}, {'Q', 0x62, 0xF6}};
    EXPECT_EQ(SentFrames(before), expected);
    const auto& frames = port.Frames();
    EXPECT_GE(frames[before].atSeconds - clickedAt, 0.1);
    EXPECT_GE(frames[before + 1].atSeconds - frames[before].atSeconds, 0.5);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "You may remove battery pack at this time if it is desired to be kept in SLEEP mode.");
    EXPECT_EQ(dialogs.Messages()[0].title, "SLEEP mode");
    EXPECT_EQ(dialogs.Messages()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::None);
    EXPECT_FALSE(monitor->ScanChecked());
    EXPECT_FALSE(monitor->PollingTimer().Enabled());
    runtime.Advance(2.0);
    EXPECT_EQ(port.Frames().size(), before + 2); // polling stays off

    // With Scan already off: Scan stays off, the writes and the message come all the same.
    Button("cmdSleep")->click();
    EXPECT_EQ(port.Frames().size(), before + 4);
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_FALSE(monitor->ScanChecked());
}

TEST_F(PollingCycleTest, SleepClickedDuringATickWaitsUntilTheTickHasItsReplies) {
    FillChip();
    StartScan();
    RunUntilStepDone(5);
    // Step 6 (the CTC pair, three exchanges) starts one timer period after step 5 sent its frame;
    // the click comes during its second exchange.
    const double step6Start = port.Frames().back().atSeconds + 0.2;
    const std::size_t before = port.Frames().size();
    bool tickWasRunning = false;
    runtime.ScheduleAt(step6Start + 0.08, [&] {
        tickWasRunning = monitor->TickRunning();
        Button("cmdSleep")->click();
    });
    RunUntil([&] { return dialogs.Messages().size() == 1; });
    EXPECT_TRUE(tickWasRunning);

    const std::vector<Sent> expected{
        {'P', 0x66, 0}, {'P', 0x65, 0}, {'P', 0x66, 0}, {'Q', 0x62, 0x00}, {'Q', 0x62, 0xF6}};
    EXPECT_EQ(SentFrames(before), expected);
    EXPECT_EQ(Cell(12, GridCol::Hex), "00"); // the tick's own reply, not the sleep command's echo
    EXPECT_EQ(LastStatus(), "Communication Status OK");
    EXPECT_FALSE(monitor->ScanChecked());
}

TEST_F(PollingCycleTest, TicksNeverOverlapEvenWhenEveryExchangeOutlastsTheTimer) {
    FillChip();
    values.CommDelay = 0.25f; // every wait spans at least one more timer tick
    StartScan();
    RunCycles(1);
    EXPECT_EQ(ReadAddresses(), CycleReadOrder());
    EXPECT_EQ(Cell(3, GridCol::TotalDec), "DCR=300");
    EXPECT_EQ(Cell(11, GridCol::TotalDec), "CTC=4096");
    EXPECT_EQ(LabelText("lblVltg"), "3296.64");
}

TEST_F(PollingCycleTest, WhilePollingIsSuspendedTicksLeaveThePortAlone) {
    values.PollingSuspended = true;
    StartScan();
    runtime.Advance(2.0);
    EXPECT_TRUE(port.Frames().empty());
    EXPECT_EQ(monitor->PollStep(), 0);
    values.PollingSuspended = false;
    RunSteps(1);
    EXPECT_EQ(ReadAddresses(), std::vector<int>{0x60});
}

TEST(ResultStatusTextTest, NamesEveryResultCode) {
    const std::vector<std::pair<std::int16_t, const char*>> cases{
        {0, "Communication Status OK"},
        {1, "ERROR - Sync Byte Lost"},
        {2, "ERROR - I2C"},
        {4, "ERROR - SMB"},
        {8, "ERROR - SWL"},
        {98, "RS-232 Communication Lost"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ResultStatusText(code), text);
    EXPECT_FALSE(ResultStatusText(3));
    EXPECT_FALSE(ResultStatusText(-1));
}

TEST_F(PollingCycleTest, WhenRepliesStopTheRowsAreBlankedAndNoReadingIsMadeUp) {
    FillChip();
    StartScan();
    RunCycles(1);
    RunUntilStepDone(5);
    port.SetResponder(nullptr);
    RunSteps(1); // step 6: the CTC pair gets no answer
    EXPECT_EQ(LastStatus(), "RS-232 Communication Lost");
    for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec})
        EXPECT_EQ(Cell(12, col), " ");
    EXPECT_EQ(Grid().CellBackColor(12, GridCol::Hex), Yellow);

    // Step 7 shows the high byte of that failed read: it reports the failure too, and the counter
    // keeps its last real value instead of becoming 0.
    statusTexts.clear();
    RunSteps(1);
    EXPECT_EQ(statusTexts, std::vector<std::string>{"RS-232 Communication Lost"});
    EXPECT_EQ(Cell(11, GridCol::TotalDec), " ");
    EXPECT_EQ(monitor->State().Ctc, 4096);

    RunCycles(1); // the page keeps polling; the last readings stay
    EXPECT_EQ(monitor->CycleCount(), 2);
    EXPECT_EQ(LastStatus(), "RS-232 Communication Lost");
    EXPECT_EQ(monitor->State().Dcr, 300);
    EXPECT_EQ(monitor->State().BatRegsText, "9D 40");
    EXPECT_EQ(LabelText("lblVltg"), "3296.64");
    EXPECT_FLOAT_EQ(monitor->State().TemperatureK, 298.0f);

    port.SetResponder(ScriptedPort::Board(memory)); // the board is back
    SetWord(0x6D, 310);
    RunCycles(1);
    EXPECT_EQ(LastStatus(), "Communication Status OK");
    EXPECT_EQ(Cell(3, GridCol::TotalDec), "DCR=310");
}

TEST_F(PollingCycleTest, ALostSyncByteIsReportedAndTheRowKeepsItsTexts) {
    FillChip();
    StartScan();
    RunCycles(1);
    port.SetResponder([](const ScriptedPort::Bytes& frame) -> std::vector<ScriptedPort::ReplyPiece> {
        return {{0.01, {0x55, frame[1], frame[2], 0x99, 0x00}}};
    });
    RunSteps(1); // step 2, TEMPL
    EXPECT_EQ(LastStatus(), "ERROR - Sync Byte Lost");
    EXPECT_EQ(Cell(16, GridCol::Hex), "A8");
    EXPECT_EQ(Grid().CellBackColor(16, GridCol::Hex), Yellow);
    RunCycles(1);
    EXPECT_EQ(Cell(3, GridCol::TotalDec), "DCR=300");
}

// One read of the DCR pair goes wrong in the way the line can spoil it. The pair is read while the
// counter carries (0x01FF -> 0x0201), so it takes four reads: high, low, high, low again.
constexpr int DcrRowHigh = 3;
constexpr int DcrRowLow = 4;

struct SpoiledRead {
    const char* how;
    // The bytes that arrive instead of the reply to `frame`, whose right value is `value`.
    std::function<ScriptedPort::Bytes(const ScriptedPort::Bytes& frame, std::uint8_t value)> bytes;
    const char* status;
};

TEST_F(PollingCycleTest, APairWithAnyFailedReadIsReportedAndNeitherShownStoredNorLogged) {
    const std::vector<SpoiledRead> ways{
        {"no reply", [](const auto&, std::uint8_t) { return ScriptedPort::Bytes{}; },
         "RS-232 Communication Lost"},
        {"sync byte lost",
         [](const auto& f, std::uint8_t v) {
             return ScriptedPort::Bytes{0x55, f[1], f[2], v, 0x00};
         },
         "ERROR - Sync Byte Lost"},
        {"stray byte before the reply",
         [](const auto& f, std::uint8_t v) { return ScriptedPort::Bytes{0x13, 0xAA, f[1], f[2], v, 0x00}; },
         "ERROR - Sync Byte Lost"},
        {"short reply",
         [](const auto& f, std::uint8_t) {
             return ScriptedPort::Bytes{0xAA, f[1], f[2]};
         },
         "RS-232 Communication Lost"},
    };
    const auto board = ScriptedPort::Board(memory);
    for (int spoiled = 0; spoiled < 4; ++spoiled) {
        for (const SpoiledRead& way : ways) {
            SCOPED_TRACE(std::string(way.how) + ", read " + std::to_string(spoiled));
            FillChip();
            SetWord(0x6D, 0x01FF);
            port.SetResponder(board);
            StartScan();
            RunCycles(1);
            RunUntilStepDone(13);
            ASSERT_EQ(monitor->State().Dcr, 0x01FF);

            int pairRead = 0;
            port.SetResponder([&](const ScriptedPort::Bytes& frame) -> std::vector<ScriptedPort::ReplyPiece> {
                const bool inPair = frame[1] == 'P' && (frame[2] == 0x6D || frame[2] == 0x6E) && pairRead < 4;
                std::vector<ScriptedPort::ReplyPiece> reply = board(frame);
                if (inPair && pairRead == 0)
                    SetWord(0x6D, 0x0201); // the count carries after the first high read
                if (inPair && pairRead++ == spoiled) {
                    const ScriptedPort::Bytes bytes = way.bytes(frame, reply.front().bytes[3]);
                    reply.clear();
                    if (!bytes.empty())
                        reply.push_back({0.01, bytes});
                }
                return reply;
            });
            statusTexts.clear();
            RunSteps(2); // the pair, then its high byte
            monitor->SetScanChecked(false);
            EXPECT_EQ(pairRead, 4);
            EXPECT_EQ(statusTexts, std::vector<std::string>(2, way.status));
            EXPECT_EQ(monitor->State().Dcr, 0x01FF);
            EXPECT_FLOAT_EQ(monitor->Readings().DcrMah, 0x01FF * 0.1525f);
            // The rows keep the last good reading, or are blanked when a reply was missing.
            const std::pair<int, const char*> keptTexts[] = {
                {DcrRowHigh, "01"}, {DcrRowLow, "FF"}, {DcrRowHigh, "DCR=511"}};
            for (const auto& [row, kept] : keptTexts) {
                const int col = std::string(kept).starts_with("DCR") ? GridCol::TotalDec : GridCol::Hex;
                EXPECT_TRUE(Cell(row, col) == kept || Cell(row, col) == " ") << row << ": " << Cell(row, col);
            }

            // Whatever the spoiled read left on the line, the rest of the cycle reads right.
            monitor->SetScanChecked(true);
            RunCycles(1);
            EXPECT_EQ(monitor->State().BatRegsText, "9D 40");
            EXPECT_EQ(LabelText("lblVltg"), "3296.64");
            RunCycles(1);
            EXPECT_EQ(monitor->State().Dcr, 0x0201);
            EXPECT_EQ(LastStatus(), "Communication Status OK");
            monitor->SetScanChecked(false);
        }
    }
}

struct ExtremeCase {
    std::uint8_t fill;
    const char* kelvin;
    const char* celsius;
    const char* counter;
    const char* corrected;
};

TEST_F(PollingCycleTest, RegistersAtTheirExtremesAreShownWithoutFault) {
    const std::vector<ExtremeCase> cases{
        {0x00, "K\u00B0=0", "-273.00    \u00B0C", "DCR=0", "00.00"},
        {0xFF, "K\u00B0=511.75", "238.75    \u00B0C", "DCR=65535", "5112.63"},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.fill);
        memory.assign(256, c.fill);
        StartScan();
        RunCycles(2); // the second cycle sees unchanged counters: no time passed, no current
        EXPECT_EQ(Cell(15, GridCol::TotalDec), c.kelvin);
        EXPECT_EQ(LabelText("lblTemperature"), c.celsius);
        EXPECT_EQ(Cell(3, GridCol::TotalDec), c.counter);
        EXPECT_EQ(LabelText("lblVltg"), c.corrected);
        EXPECT_EQ(LastStatus(), "Communication Status OK");
        EXPECT_EQ(LabelText("lblMeter0"), "00.0 mAh"); // charge and discharge counts are equal
    }
    // All bits set: every CLR and MODE/WOE bit bold, charging, the first WOE entry.
    EXPECT_EQ(monitor->State().ClrReg, 0xFF);
    EXPECT_EQ(LabelText("lblextra2"), "Charging");
    EXPECT_EQ(Find<QComboBox>("cboWOE")->currentText(), "woe=0.502");
    EXPECT_EQ(LabelText("lblOfstVltg"), "-120");
    EXPECT_EQ(LabelText("lblCorrFactor"), "-0.001");
}

} // namespace
} // namespace quorvel::test
