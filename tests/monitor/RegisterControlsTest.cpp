/*
 * Drives the register page's controls directly over a bare grid and a shared MonitorData, with no
 * port or polling timer behind them. A user action on the WOE list, the GPIEN and STAT toggles or
 * the clear buttons is judged by the one PendingWrite slot it fills in data, built from the chip
 * bytes held in data.state. Changes made by the program with data.UpdatingControls set, and the
 * BoldRegisterBits and DisplayWoeMicroVolts calls, must leave that slot alone. The remaining tests
 * cover which bit-name boxes turn bold for each register row, when the clear buttons come back,
 * and the WOE list's entries.
 */
#include "monitor/RegisterControls.h"

#include "monitor/RegisterGrid.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace quorvel::test {
namespace {

// The controls over a bare grid, with the shared data the tick would keep.
class RegisterControlsTest : public ::testing::Test {
protected:
    // The grid gets one column per GridColumns entry and GridRows rows before InitNonGridObjects
    // places the overlays against it at 120, 120 twips, the same grid origin the page layout test
    // expects.
    RegisterControlsTest() {
        grid->SetCols(static_cast<int>(GridColumns.size()));
        grid->SetRows(GridRows);
        controls.InitNonGridObjects(*grid, 120, 120);
        controls.SetStatLabel(lblStat);
    }
    // The toggles as the tick would leave them after reading `modeWoe`.
    void ShowChip(int modeWoe) {
        // Sets both places a tick would leave the chip's MODE/WOE byte, so each case starts from
        // its own byte whatever the previous case left in the toggles.
        data.state.ModeWoe = static_cast<std::int16_t>(modeWoe);
        controls.BoldRegisterBits(ModeWoeRow, modeWoe);
    }
    // A change made under the guard, as the tick makes it.
    void SetByProgram(QPushButton* toggle, bool checked) {
        // UpdatingControls marks the change as the program's, so the toggle's handler must not
        // queue a write; it is cleared at once so that the click that follows counts as the
        // user's.
        data.UpdatingControls = true;
        toggle->setChecked(checked);
        data.UpdatingControls = false;
    }
    // Packs the bold state of eight bit boxes into a mask, box i giving bit i. A negative first
    // reads the row-1 voltage boxes; otherwise txtBitBold from index first, where 0 starts the CLR
    // row and 8 the MODE/WOE row. A BATH value of 0x9D bolds boxes 0, 2, 3, 4 and 7 and so gives
    // 0x9D back.
    int BoldMask(int first) const {
        int mask = 0;
        for (int i = 0; i < 8; ++i) {
            const BitBox* box = first < 0 ? controls.txtBitHVltg[static_cast<std::size_t>(i)]
                                          : controls.txtBitBold[static_cast<std::size_t>(first + i)];
            if (box->Bold())
                mask |= 1 << i;
        }
        return mask;
    }

    // Members are built in declaration order, so twips and data exist before controls takes them;
    // panel is the Qt parent that deletes lblStat and grid.
    Twips twips{96.0};
    QWidget panel;
    QLabel* lblStat = new QLabel(&panel);
    RegisterGrid* grid = new RegisterGrid(&panel, twips, QFont());
    MonitorData data;
    RegisterControls controls{&panel, twips, data};
};

// One user action and what it must leave in data.pending: queues says whether a write is
// requested, and address, value and writeRow are checked only when it is.
struct QueueCase {
    const char* what;
    int modeWoe;
    int clrReg;
    std::function<void(RegisterControls&)> act;
    bool queues;
    int address, value, writeRow;
};

TEST_F(RegisterControlsTest, EachControlQueuesItsWriteOrLeavesTheSlotAlone) {
    // Emitting activated(index) stands in for the user picking that entry. The cases show entry i
    // writes WOE code 7 - i into bits 1 to 3 and keeps the other bits: entry 0 over 0x81 gives
    // 0x8F, entry 6 over 0xFF gives 0xF3, entry 3 over 0x08 gives 0x08 again.
    auto choose = [](int index) { return [index](RegisterControls& c) { emit c.cboWOE->activated(index); }; };
    // Takes a pointer to member so one helper can click whichever button of the RegisterControls
    // it is handed.
    auto click = [](QPushButton* RegisterControls::*button) {
        return [button](RegisterControls& c) { (c.*button)->click(); };
    };
    auto clear = [](int i) {
        return [i](RegisterControls& c) { c.cmdClr[static_cast<std::size_t>(i)]->click(); };
    };
    // Clear button i ORs bit i into the current ClrReg (SCR over 0x21 gives 0x25) and All ORs 0x1F
    // (over 0xE5 gives 0xFF), while GPIEN and STAT flip bits 7 and 6 of MODE/WOE.
    const std::vector<QueueCase> cases{
        {"woe=0.502 over 0x81", 0x81, 0, choose(0), true, 0x64, 0x8F, 4},
        {"woe=3.516 over 0xFF", 0xFF, 0, choose(6), true, 0x64, 0xF3, 4},
        {"woe=0.879 again", 0x08, 0, choose(3), true, 0x64, 0x08, 4},
        {"GPIEN on", 0x01, 0, click(&RegisterControls::chkGPIEN), true, 0x64, 0x81, 4},
        {"GPIEN off", 0x81, 0, click(&RegisterControls::chkGPIEN), true, 0x64, 0x01, 4},
        {"GPIEN on, chip already on", 0x80, 0,
         [this](RegisterControls& c) {
             // The toggle is first shown off under the guard, so the user's click turns it on to
             // match a chip that already has GPIEN set, and no write may be queued.
             SetByProgram(c.chkGPIEN, false);
             c.chkGPIEN->click();
         },
         false, 0, 0, 0},
        {"STAT off, chip already off", 0x00, 0,
         [this](RegisterControls& c) {
             SetByProgram(c.chkStat, true);
             c.chkStat->click();
         },
         false, 0, 0, 0},
        {"STAT on", 0x00, 0, click(&RegisterControls::chkStat), true, 0x64, 0x40, 4},
        {"STAT off", 0x4E, 0, click(&RegisterControls::chkStat), true, 0x64, 0x0E, 4},
        {"Clr DCR", 0, 0, clear(0), true, 0x63, 0x01, 13},
        {"Clr CCR", 0, 0, clear(1), true, 0x63, 0x02, 11},
        {"Clr SCR", 0, 0, clear(2), true, 0x63, 0x04, 9},
        {"Clr DTC", 0, 0, clear(3), true, 0x63, 0x08, 7},
        {"Clr CTC", 0, 0, clear(4), true, 0x63, 0x10, 5},
        {"Clr SCR over pending bits", 0, 0x21, clear(2), true, 0x63, 0x25, 9},
        {"All", 0, 0, click(&RegisterControls::cmdClrAll), true, 0x63, 0x1F, 3},
        {"All keeps the reserved bits", 0, 0xE5, click(&RegisterControls::cmdClrAll), true, 0x63, 0xFF, 3},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShowChip(c.modeWoe);
        data.state.ClrReg = static_cast<std::int16_t>(c.clrReg);
        // With WriteRequested false and every other field at 7, a case that queues nothing also
        // proves its address and value were left untouched.
        data.pending = PendingWrite{false, 7, 7, 7, 7}; // a marker: untouched unless a request is queued
        c.act(controls);
        const PendingWrite& p = data.pending;
        EXPECT_EQ(p.WriteRequested, c.queues);
        if (c.queues) {
            EXPECT_EQ(p.WriteMode, 1);
            EXPECT_EQ(p.WriteAddress, c.address);
            EXPECT_EQ(p.WriteValue, c.value);
            EXPECT_EQ(p.WriteRow, c.writeRow);
        } else {
            EXPECT_EQ(p.WriteAddress, 7);
            EXPECT_EQ(p.WriteValue, 7);
        }
        // A clear click disables its button and All until this call, so it must run before the
        // next case clicks one of them again.
        controls.EnableClearButtons();
    }
}

TEST_F(RegisterControlsTest, ClearButtonsStayDisabledUntilTheirWriteIsDone) {
    // Clicking clear 3 and All disables just those two; clear 0, never clicked, stays enabled.
    controls.cmdClr[3]->click();
    controls.cmdClrAll->click();
    EXPECT_FALSE(controls.cmdClr[3]->isEnabled());
    EXPECT_FALSE(controls.cmdClrAll->isEnabled());
    EXPECT_TRUE(controls.cmdClr[0]->isEnabled());
    controls.EnableClearButtons();
    for (QPushButton* button : controls.cmdClr)
        EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(controls.cmdClrAll->isEnabled());
}

TEST_F(RegisterControlsTest, CheckingGpienBoldsItsCaptionAndHidesTheStatLevel) {
    ShowChip(0x80);
    SetByProgram(controls.chkGPIEN, false);
    EXPECT_FALSE(controls.chkGPIEN->font().bold());
    EXPECT_FALSE(lblStat->isHidden());
    // Checking GPIEN bolds its caption and hides lblStat even though nothing is queued, so the
    // display follows the toggle and not the write.
    controls.chkGPIEN->click(); // the chip has GPIEN on already: nothing is queued
    EXPECT_TRUE(controls.chkGPIEN->font().bold());
    EXPECT_TRUE(lblStat->isHidden());
    EXPECT_FALSE(data.pending.WriteRequested);
}

struct BitCase {
    int row;
    int value;
    int hvltgBold, modeBold, clrBold;
};

TEST_F(RegisterControlsTest, SetBitsShowBoldOnTheirRegistersRow) {
    const std::vector<BitCase> cases{
        {1, 0x9D, 0x9D, 0, 0},  // SIGN, OS1, OS0, VB10, VB8
        {13, 0x8E, 0, 0x8E, 0}, // GPIEN, WOE2..0
        {14, 0x15, 0, 0, 0x15}, // clears of DCR, SCR, CTC pending
        {5, 0xFF, 0, 0, 0},     // any other row changes nothing
        {13, 0x01, 0, 0x01, 0}, // only POR
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(c.value);
        // The three watched rows are reset to 0 first, so each case's masks show only its own
        // value; row 5 is none of them and must bold nothing.
        for (int row : {BathRow, ModeWoeRow, ClrRow})
            controls.BoldRegisterBits(row, 0);
        controls.BoldRegisterBits(c.row, c.value);
        EXPECT_EQ(BoldMask(-1), c.hvltgBold);
        EXPECT_EQ(BoldMask(8), c.modeBold);
        EXPECT_EQ(BoldMask(0), c.clrBold);
    }
    EXPECT_EQ(controls.txtBitHVltg[7]->Text(), "SIGN");
    EXPECT_EQ(controls.txtBitBold[15]->Text(), "GPIEN");
    EXPECT_EQ(controls.txtBitBold[4]->Text(), "CTC");
}

TEST_F(RegisterControlsTest, TheChipsModeSetsTheTogglesAndListWithoutQueueing) {
    // A clear already waiting in pending must survive the mode being shown. 0x8E has GPIEN set, so
    // STAT is hidden and unchecked with box 14 not bold, and WOE code 7 selects entry 0; 0x42 has
    // STAT set and WOE code 1, which selects entry 6.
    data.pending = PendingWrite{true, 1, 0x63, 0x02, 11}; // a clear waiting for the tick
    data.state.ModeWoe = 0x8E;
    controls.BoldRegisterBits(ModeWoeRow, 0x8E);
    controls.DisplayWoeMicroVolts(0x8E);
    EXPECT_TRUE(controls.chkGPIEN->isChecked());
    EXPECT_TRUE(controls.chkStat->isHidden());
    EXPECT_FALSE(controls.chkStat->isChecked());
    EXPECT_FALSE(controls.txtBitBold[14]->Bold());
    EXPECT_EQ(controls.cboWOE->currentText(), "woe=0.502");
    EXPECT_EQ(data.pending.WriteAddress, 0x63); // the waiting clear survives
    EXPECT_EQ(data.pending.WriteValue, 0x02);
    EXPECT_FALSE(data.UpdatingControls);

    data.state.ModeWoe = 0x42;
    controls.BoldRegisterBits(ModeWoeRow, 0x42);
    controls.DisplayWoeMicroVolts(0x42);
    EXPECT_FALSE(controls.chkStat->isHidden());
    EXPECT_TRUE(controls.chkStat->isChecked());
    EXPECT_TRUE(controls.chkStat->font().bold());
    EXPECT_FALSE(controls.chkGPIEN->isChecked());
    EXPECT_EQ(controls.cboWOE->currentText(), "woe=3.516");

    // 0x01 has WOE code 0, which has no entry among the seven, so the selection stays where 0x42
    // put it.
    controls.DisplayWoeMicroVolts(0x01); // WOE code 0: the list keeps its selection
    EXPECT_EQ(controls.cboWOE->currentText(), "woe=3.516");
    EXPECT_EQ(data.pending.WriteAddress, 0x63);
}

TEST_F(RegisterControlsTest, TheWoeListStartsWithItsCaptionAndTheSevenCodes) {
    // Before any chip value the list shows only its placeholder with no current item; the seven
    // entries run from code 7 down to code 1, so entry i stands for code 7 - i.
    EXPECT_EQ(controls.cboWOE->placeholderText(), "WOE=");
    EXPECT_EQ(controls.cboWOE->currentIndex(), -1);
    // A drop-down list: nothing can be typed into it.
    EXPECT_FALSE(controls.cboWOE->isEditable());
    ASSERT_EQ(controls.cboWOE->count(), 7);
    const std::vector<const char*> entries{"woe=0.502", "woe=0.586", "woe=0.703", "woe=0.879",
                                           "woe=1.172", "woe=1.758", "woe=3.516"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(controls.cboWOE->itemText(i), entries[static_cast<std::size_t>(i)]);
}

} // namespace
} // namespace quorvel::test
