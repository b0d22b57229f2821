/*
 * Drives the RAM editor through its grid, buttons and edit box against the simulated chip. It
 * checks the frames sent, what the 32 cells show, which buttons are enabled, which dialogs appear
 * and how Scan and the polling timer behave. The grid puts addresses 0x00 to 0x0F in row 1 and
 * 0x10 to 0x1F in row 2. Column 0 holds the row labels and row 0 the column headers, so a byte's
 * column is its low nibble plus one. Tests call ClearRecord before the action they check, so
 * `sent` and the timer record cover only that action.
 */
#include "EditorFixture.h"

namespace quorvel::test {
namespace {

// Maps an address to its cell. For example, 0x1C gives row 2, column 13, the cell the single-byte
// case below uses for address 0x1C.
int RowOf(int address) {
    return address < 16 ? 1 : 2;
}
int ColumnOf(int address) {
    return address % 16 + 1;
}

using RamEditorTest = EditorFixture;

// Runs once with Scan ticked and once unticked. The read must turn Scan off for every frame and
// afterwards restore its earlier state, never its opposite.
TEST_F(RamEditorTest, ReadRamTakesScanAwayForTheReadAndLeavesTheTimerRunning) {
    for (bool scanTicked : {true, false}) {
        polling.checked = scanTicked;
        polling.scanChanges.clear();
        polling.PollingTimer().SetEnabled(scanTicked);
        ClearRecord();
        bool scanOffWhileReading = true;
        // Called at every frame. The flag stays true only if Scan was off for all of them.
        onFrame = [&](const SentFrame&) { scanOffWhileReading &= !polling.ScanChecked(); };

        RamButton("cmdReadRam")->click();

        EXPECT_EQ(sent, RamRead()) << scanTicked;
        EXPECT_TRUE(scanOffWhileReading);
        EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0);
        // With Scan ticked, it goes off and then back on. With Scan unticked, the read still sets
        // it off once and never turns it on.
        EXPECT_EQ(polling.scanChanges,
                  (scanTicked ? std::vector<bool>{false, true} : std::vector<bool>{false}));
        EXPECT_EQ(polling.ScanChecked(), scanTicked);
        EXPECT_TRUE(polling.PollingTimer().Enabled()) << "the timer runs even with Scan unticked";
        for (int address = 0; address < 32; ++address)
            EXPECT_EQ(ram.CellText(RowOf(address), ColumnOf(address)), MemoryHex(address));
    }
}

// Read and the flash-page-0-to-RAM copy are available from the start. Writing the grid and copying
// RAM to flash become enabled only after a read has filled the grid.
TEST_F(RamEditorTest, WriteButtonsStartDisabledAndAReadEnablesThem) {
    EXPECT_TRUE(RamButton("cmdReadRam")->isEnabled());
    EXPECT_FALSE(RamButton("cmdWriteAllRam")->isEnabled());
    EXPECT_FALSE(RamButton("cmdRam2Flash")->isEnabled());
    EXPECT_TRUE(RamButton("cmdFlash2Ram")->isEnabled());

    ram.ReadRam();
    EXPECT_TRUE(RamButton("cmdReadRam")->isEnabled());
    EXPECT_TRUE(RamButton("cmdWriteAllRam")->isEnabled());
    EXPECT_TRUE(RamButton("cmdRam2Flash")->isEnabled());
}

// The cell shows the value read back after the write, not the typed value. At 0x1C, which the chip
// ignores, it keeps the old byte and a difference dialog appears.
TEST_F(RamEditorTest, SingleByteWriteShowsTheValueReadBack) {
    // A chip that does not take the write at 0x1C: the cell shows what it still holds.
    chip->ignored = {0x1C};
    struct Case {
        int row;
        int column;
        const char* entry;
        int address;
        int value;
        std::string shown;
        std::string message;
    };
    // An empty entry is written as 0x00, and lowercase input is shown in uppercase.
    const Case cases[] = {
        {1, 1, "", 0x00, 0x00, "00", ""},
        {2, 16, "a7", 0x1F, 0xA7, "A7", ""},
        {2, 13, "5a", 0x1C, 0x5A, MemoryHex(0x1C),
         "Writing RAM finished, but the chip does not hold what was written:\naddress 1C: written 5A, chip "
         "holds " +
             MemoryHex(0x1C) + "\nThe grid shows what the chip holds."},
    };
    for (const Case& c : cases) {
        ClearRecord();
        ClickCell(Gg(), c.row, c.column);
        ASSERT_TRUE(RamEditorBox()->isVisible());
        EXPECT_TRUE(sent.empty()) << "opening the editor leaves the chip and polling alone";
        // The write and its read-back take two CommDelay periods, one per frame, plus 0.07 seconds
        // twice.
        const double start = runtime.NowSeconds();
        TypeAndEnter(RamEditorBox(), c.entry);
        EXPECT_EQ(sent, (std::vector<SentFrame>{Write(c.address, c.value), Read(c.address)})) << c.entry;
        EXPECT_EQ(ram.CellText(c.row, c.column), c.shown);
        EXPECT_NEAR(runtime.NowSeconds() - start, 0.07 + 2 * values.CommDelay + 0.07, 1e-5);
        EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0);
        EXPECT_TRUE(polling.PollingTimer().Enabled());
        EXPECT_FALSE(RamEditorBox()->isVisible());
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.Messages().empty()) << c.entry;
        } else {
            ASSERT_EQ(dialogs.Messages().size(), 1u) << c.entry;
            EXPECT_EQ(dialogs.Messages()[0].text, c.message);
        }
    }
}

// An entry over one byte is refused with a dialog. Nothing is sent, and the box stays open with
// the text, so the entry can be corrected.
TEST_F(RamEditorTest, RejectedEntryWritesNothingAndPollingRunsAgain) {
    ClickCell(Gg(), 1, 4);
    TypeAndEnter(RamEditorBox(), "1FF");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "1FF is not a valid hex byte");
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Monitor");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(polling.PollingTimer().Enabled());
    EXPECT_TRUE(RamEditorBox()->isVisible());
    EXPECT_EQ(RamEditorBox()->text(), "1FF");
}

// A row label opens the editor on that row's first byte (row 2 gives 0x10). A column header opens
// it on row 1 of that column (column 5 gives 0x04).
TEST_F(RamEditorTest, FixedCellsOpenTheEditorOnADataCellOfTheirRowOrColumn) {
    ClickCell(Gg(), 2, 0); // the row label "1"
    EXPECT_TRUE(RamEditorBox()->isVisible());
    TypeAndEnter(RamEditorBox(), "44");
    EXPECT_EQ(Writes(), (std::vector<SentFrame>{Write(0x10, 0x44)}));

    ClearRecord();
    ClickCell(Gg(), 0, 5); // the column header "4"
    TypeAndEnter(RamEditorBox(), "45");
    EXPECT_EQ(Writes(), (std::vector<SentFrame>{Write(0x04, 0x45)}));

    // After the write the corner is current; a press on it has no byte to edit.
    ClearRecord();
    ClickCell(Gg(), 0, 0);
    EXPECT_FALSE(RamEditorBox()->isVisible());
    EXPECT_TRUE(sent.empty());
}

// Right after a read, the grid holds exactly the chip's bytes, so writing it sends the same bytes
// back and then reads back the RAM. During every frame the busy sign shows and both buttons are
// disabled.
TEST_F(RamEditorTest, WriteGridToRamRightAfterAReadWritesTheSameBytesBack) {
    RamButton("cmdReadRam")->click();
    ClearRecord();
    QLineEdit* sign = Control<QLineEdit>(picRam, "txtProgRamSign");
    bool signShown = true;
    onFrame = [&](const SentFrame&) {
        signShown &= sign->isVisible() && !RamButton("cmdWriteAllRam")->isEnabled() &&
                     !RamButton("cmdReadRam")->isEnabled();
    };
    RamButton("cmdWriteAllRam")->click();

    std::vector<SentFrame> expected;
    for (int address = 0; address < 32; ++address)
        expected.push_back(Write(address, memory[static_cast<std::size_t>(address)]));
    const auto readBack = RamRead();
    expected.insert(expected.end(), readBack.begin(), readBack.end());
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(signShown);
    EXPECT_FALSE(sign->isVisible());
    EXPECT_TRUE(RamButton("cmdWriteAllRam")->isEnabled());
    EXPECT_TRUE(RamButton("cmdReadRam")->isEnabled());
    EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0);
    EXPECT_TRUE(polling.PollingTimer().Enabled());
}

TEST_F(RamEditorTest, WriteGridToRamRefusesACellThatHoldsNoByte) {
    RamButton("cmdReadRam")->click();
    // Cell (2, 3) is address 0x12. The check must refuse it before any frame is sent and leave the
    // button usable.
    ram.SetCellText(2, 3, "XY");
    ClearRecord();
    RamButton("cmdWriteAllRam")->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("address 12"), std::string::npos) << dialogs.Messages()[0].text;
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(RamButton("cmdWriteAllRam")->isEnabled());
}

TEST_F(RamEditorTest, ReadRamShowsNoMadeUpByteAndWriteGridRefusesTheGap) {
    SpoilReplies({Read(0x03)}, LineFault::Unplugged);
    RamButton("cmdReadRam")->click();
    EXPECT_EQ(sent, RamRead());
    EXPECT_EQ(ram.CellText(1, 4), "??");
    EXPECT_EQ(ram.CellText(1, 5), MemoryHex(0x04));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Reading RAM: Address 03 gave no valid reply. Its cell shows ?? instead of a value.");

    lineFault = nullptr;
    ClearRecord();
    RamButton("cmdWriteAllRam")->click();
    EXPECT_TRUE(sent.empty()) << "an unknown byte is never written as a guess";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("address 03"), std::string::npos);
}

// The unplug at the write to 0x0A stops the block after 11 frames (0x00 to 0x0A). The dialog then
// names 0x0A to 0x1F as unsure, and the sign, the button and polling are restored.
TEST_F(RamEditorTest, WritesThatGetNoReplyStopTheCommandAndSaySo) {
    RamButton("cmdReadRam")->click();
    ClearRecord();
    UnplugAt(Write(0x0A, memory[0x0A]));
    RamButton("cmdWriteAllRam")->click();
    EXPECT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent.back(), Write(0x0A, memory[0x0A]));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Writing RAM stopped: the write to address 0A got no valid reply. "
                                          "Addresses 0A to 1F may not hold their new values.");
    EXPECT_FALSE(Control<QLineEdit>(picRam, "txtProgRamSign")->isVisible());
    EXPECT_TRUE(RamButton("cmdWriteAllRam")->isEnabled());
    EXPECT_TRUE(polling.PollingTimer().Enabled());

    // The copy from flash page 0 that got no reply is not followed by a read of the RAM.
    ClearRecord();
    // The cell's text is kept so the check can show that no read replaced it after the failed
    // copy.
    const std::string before = ram.CellText(1, 1);
    UnplugAt(Write(ControlRegister, 0x48));
    RamButton("cmdFlash2Ram")->click();
    EXPECT_EQ(sent, (std::vector<SentFrame>{Write(ControlRegister, 0x48)}));
    EXPECT_EQ(ram.CellText(1, 1), before);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Transfer Flash Page 0 to RAM stopped: the transfer command got no valid "
              "reply. The RAM may not hold flash page 0, so it was not read into the "
              "grid.");
}

// The flash-page-0-to-RAM copy is followed by a RAM read that fills the grid. The RAM-to-flash
// copy sends its two control writes, reads nothing back and leaves the edited cell as typed.
TEST_F(RamEditorTest, TransfersBetweenFlashPage0AndRam) {
    RamButton("cmdFlash2Ram")->click();
    std::vector<SentFrame> expected{Write(ControlRegister, 0x48)};
    const auto reads = RamRead();
    expected.insert(expected.end(), reads.begin(), reads.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(ram.CellText(2, 16), MemoryHex(0x1F));
    EXPECT_TRUE(RamButton("cmdRam2Flash")->isEnabled());

    ClearRecord();
    ram.SetCellText(1, 1, "EE");
    polling.PollingTimer().SetEnabled(true);
    RamButton("cmdRam2Flash")->click();
    EXPECT_EQ(sent, (std::vector<SentFrame>{Write(ControlRegister, 0x40), Write(ControlRegister, 0x45)}));
    EXPECT_EQ(timerAtFrame, (std::vector<bool>{true, true})) << "the transfer leaves polling alone";
    EXPECT_EQ(ram.CellText(1, 1), "EE");
    EXPECT_TRUE(dialogs.Messages().empty());
}

} // namespace
} // namespace quorvel::test
