/*
 * Drives the flash editor against the fixture's simulated chip through clicks, typed entries and
 * buttons. It then compares the frames recorded in sent with sequences built by PageRead and
 * PageProgramming. It also checks the dialogs, cell texts, the polling timer, and what the onFrame
 * hook saw while frames went out. The cases cover hex entry checks, single-byte edits that program
 * and re-read a whole 32-byte page, Read Flash, page-label clicks and Write Flash of both pages.
 * They also cover a lost board, a byte the chip keeps, failed reads, a cell holding no byte and
 * presses made while programming is under way. ClearRecord empties the record between steps.
 */
#include "EditorFixture.h"
#include "editors/HexByteText.h"

#include <QGuiApplication>

namespace quorvel::test {
namespace {

using FlashEditorTest = EditorFixture;

// By these cases, one or two hex digits in either case give their value and an empty text gives 0.
// Anything else gives 999, including a sign, a space on either side or a third digit.
TEST(ValidateHexByteTest, AcceptsUpToTwoHexDigitsOnly) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {{"", 0},     {"0a", 0x0A}, {"100", 999}, {"-1", 999}, {"G1", 999},
                          {" 1", 999}, {"FF", 0xFF}, {"ff", 0xFF}, {"7", 7},    {"1 ", 999}};
    for (const Case& c : cases)
        EXPECT_EQ(ValidateHexByte(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(NotAValidHexByteMessage("G1"), "G1 is not a valid hex byte");
}

// One parametrized edit: the grid row, the low address digit, the typed text and the value the
// chip must end up holding.
struct ByteEdit {
    int row;
    int headerDigit; // the column header, the address's low hex digit
    const char* entry;
    int value;
    bool readFirst; // "Read Flash" before the edit, so the page needs no read of its own
};

class FlashByteEditTest : public EditorFixture, public ::testing::WithParamInterface<ByteEdit> {};

TEST_P(FlashByteEditTest, ProgramsTheWholePageOfTheEditedByte) {
    const ByteEdit edit = GetParam();
    if (edit.readFirst)
        FlashButton("cmdReadFlash")->click();
    ClearRecord();
    // Rows 1 and 2 belong to page 1 and rows 3 and 4 to page 2. For row 4 with digit 7, the page
    // is 5 / 2 = 2 and the address is 5 * 16 + 7 = 0x57.
    const int page = (edit.row + 1) / 2;
    const int address = (edit.row + 1) * 16 + edit.headerDigit;

    ClickCell(Ggg(), edit.row, 3 + edit.headerDigit);
    ASSERT_TRUE(FlashEditorBox()->isVisible());
    EXPECT_TRUE(FlashEditorBox()->text().isEmpty());
    QLineEdit* sign = Control<QLineEdit>(picFlash, "txtProgFlashSign");
    bool signShownWhileWriting = true;
    // Called for each frame sent. Each 'Q' frame must go out while the sign shows "Programming
    // Flash".
    onFrame = [&](const SentFrame& frame) {
        if (frame.command == 'Q')
            signShownWhileWriting &= sign->isVisible() && sign->text() == "Programming Flash";
    };
    TypeAndEnter(FlashEditorBox(), edit.entry);

    // The page is programmed from the chip's current bytes, with only the edited address changed.
    std::vector<int> pageValues;
    for (int a = page * 32; a < page * 32 + 32; ++a)
        pageValues.push_back(a == address ? edit.value : memory[static_cast<std::size_t>(a)]);
    // The page is read back after programming to check it.
    const std::vector<SentFrame> expected = Join(
        Join(edit.readFirst ? std::vector<SentFrame>{} : PageRead(page), PageProgramming(page, pageValues)),
        PageRead(page));
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Writes().size(), 97u);
    EXPECT_EQ(memory[static_cast<std::size_t>(address)], edit.value) << "the chip took the byte";
    EXPECT_EQ(flash.CellText(edit.row, 3 + edit.headerDigit), Hex(edit.value));
    // A page read made by an edit sets no flag, so the flag only reflects whether Read Flash ran
    // first.
    EXPECT_EQ(flash.FlashPageRead(page), edit.readFirst) << "the edit's own page read sets no flag";

    // No wait between the page command and the bytes beyond each write's reply wait.
    const auto& frames = port.Frames();
    // Counting back past the verifying 32-frame read and the 97 writes gives the page command.
    // Each of the next 96 frames must follow the one before it by exactly CommDelay.
    const std::size_t pageCommand = frames.size() - 32 - 97;
    for (std::size_t i = pageCommand + 1; i < pageCommand + 97; ++i)
        EXPECT_NEAR(frames[i].atSeconds - frames[i - 1].atSeconds, values.CommDelay, 1e-6);
    EXPECT_TRUE(signShownWhileWriting);
    // timerAtFrame records, for each frame, whether polling was enabled. Zero true entries means
    // polling was paused for every frame.
    EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0) << "polling paused throughout";
    EXPECT_TRUE(polling.PollingTimer().Enabled());
    EXPECT_FALSE(sign->isVisible());
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The cases edit 0x57 on an unread page, 0x20 after a read, 0x3F with an empty entry that programs
// 0, and 0x49 after a read.
INSTANTIATE_TEST_SUITE_P(RowsAndReads, FlashByteEditTest,
                         ::testing::Values(ByteEdit{4, 7, "3c", 0x3C, false},
                                           ByteEdit{1, 0, "0a", 0x0A, true}, ByteEdit{2, 15, "", 0x00, false},
                                           ByteEdit{3, 9, "ff", 0xFF, true}));

// Both edits read page 2 first, because the first edit's read did not mark the page as read.
TEST_F(FlashEditorTest, EveryEditOfAnUnreadPageReadsItAgain) {
    for (const char* entry : {"11", "22"}) {
        ClearRecord();
        ClickCell(Ggg(), 3, 5);
        TypeAndEnter(FlashEditorBox(), entry);
        EXPECT_EQ(std::vector<SentFrame>(sent.begin(), sent.begin() + 32), PageRead(2)) << entry;
        EXPECT_EQ(Writes().size(), 97u);
    }
    EXPECT_FALSE(flash.FlashPageRead(2));
}

TEST_F(FlashEditorTest, RejectedEntryWritesNothingAndACorrectionGoesToTheClickedCell) {
    // Each of these is rejected after the page read and before any write. The box keeps the text
    // so it can be corrected.
    for (const char* entry : {"100", "-1", "G1", " 1"}) {
        ClearRecord();
        ClickCell(Ggg(), 4, 3 + 0xA);
        TypeAndEnter(FlashEditorBox(), entry);
        ASSERT_EQ(dialogs.Messages().size(), 1u) << entry;
        const auto& message = dialogs.Messages()[0];
        EXPECT_EQ(message.text, std::string(entry) + " is not a valid hex byte");
        EXPECT_EQ(message.title, "Quorvel Monitor");
        EXPECT_EQ(message.buttons, MessageButtons::Ok);
        EXPECT_TRUE(Writes().empty()) << entry;
        EXPECT_EQ(sent, PageRead(2)) << "the page read before the check stays";
        EXPECT_TRUE(FlashEditorBox()->isVisible());
        EXPECT_EQ(FlashEditorBox()->text().toStdString(), entry);
        EXPECT_TRUE(polling.PollingTimer().Enabled());
        EXPECT_FALSE(Control<QLineEdit>(picFlash, "txtProgFlashSign")->isVisible());
    }
    // Row 3 shares the low digit with the clicked row 4 cell. It must stay unchanged, which shows
    // the correction reaches only the clicked cell.
    const std::string firstRowCell = flash.CellText(3, 3 + 0xA);

    ClearRecord();
    TypeAndEnter(FlashEditorBox(), "7e");
    EXPECT_EQ(Writes().size(), 97u);
    EXPECT_EQ(flash.CellText(4, 3 + 0xA), "7E");
    EXPECT_EQ(flash.CellText(3, 3 + 0xA), firstRowCell);
    // 0x5A is offset 0x1A of page 2, so its data write is the second of that byte's three writes
    // after the leading one.
    EXPECT_EQ(Writes()[1 + 3 * 0x1A + 1], Write(FlashData, 0x7E)) << "address 0x5A carries the entry";
}

TEST_F(FlashEditorTest, ReadFlashReadsBothPagesAndLeavesWriteFlashDisabled) {
    flash.EnableWriteFlash();
    FlashEditorBox()->show();
    bool busyWhileReading = true;
    bool labelRedWhileReading = true;
    bool buttonsDisabledWhileReading = true;
    // Addresses below 0x40 are page 1, whose label is at row 1. Page 2's label is at row 3, and
    // the label of the page being read must be red and bold.
    onFrame = [&](const SentFrame& frame) {
        busyWhileReading &= QGuiApplication::overrideCursor() != nullptr &&
                            QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        const int labelRow = frame.address < 0x40 ? 1 : 3;
        const QTableWidgetItem* label = Ggg()->item(labelRow, 0);
        labelRedWhileReading &= label->foreground().color() == QColor(255, 0, 0) && label->font().bold();
        buttonsDisabledWhileReading &=
            !FlashButton("cmdReadFlash")->isEnabled() && !FlashButton("cmdWriteAllFlash")->isEnabled();
    };
    FlashButton("cmdReadFlash")->click();

    EXPECT_EQ(sent, Join(PageRead(1), PageRead(2)));
    for (int address = 0x20; address <= 0x5F; ++address)
        EXPECT_EQ(flash.CellText(address / 16 - 1, address % 16 + 3), MemoryHex(address));
    EXPECT_TRUE(flash.FlashPageRead(1));
    EXPECT_TRUE(flash.FlashPageRead(2));
    EXPECT_TRUE(busyWhileReading);
    EXPECT_TRUE(labelRedWhileReading);
    EXPECT_TRUE(buttonsDisabledWhileReading);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Ggg()->item(1, 0)->font().bold());
    EXPECT_FALSE(Ggg()->item(3, 0)->font().bold());
    EXPECT_TRUE(FlashButton("cmdReadFlash")->isEnabled());
    // Write Flash was enabled before the read and is left disabled after it.
    EXPECT_FALSE(FlashButton("cmdWriteAllFlash")->isEnabled());
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0);
    EXPECT_TRUE(polling.PollingTimer().Enabled());
}

TEST_F(FlashEditorTest, PageNumberClickReadsOnlyThatPage) {
    // Row 4 column 0 lies in page 2's merged label, so only page 2 is read. It is the only page
    // flagged, and page 1's cells stay empty.
    ClickCell(Ggg(), 4, 0);
    EXPECT_EQ(sent, PageRead(2));
    EXPECT_FALSE(flash.FlashPageRead(1));
    EXPECT_TRUE(flash.FlashPageRead(2));
    EXPECT_EQ(flash.CellText(3, 3), MemoryHex(0x40));
    EXPECT_EQ(flash.CellText(4, 18), MemoryHex(0x5F));
    EXPECT_EQ(flash.CellText(1, 3), "");
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    EXPECT_TRUE(polling.PollingTimer().Enabled());

    ClearRecord();
    ClickCell(Ggg(), 1, 0);
    EXPECT_EQ(sent, PageRead(1));
    EXPECT_TRUE(flash.FlashPageRead(1));
}

TEST_F(FlashEditorTest, PressesOnSpacerAndRowLabelsOnlyPausePollingBriefly) {
    // Column 1 is the spacer and column 2 the row label. Pressing either pauses polling for 0.07 s
    // of simulated time, which the check scheduled at 0.03 s catches, and sends nothing.
    for (int column : {1, 2}) {
        bool pausedMeanwhile = false;
        runtime.ScheduleAfter(0.03, [&] { pausedMeanwhile = !polling.PollingTimer().Enabled(); });
        const double start = runtime.NowSeconds();
        QRect cell = Ggg()->visualRect(Ggg()->model()->index(2, column));
        ClickAt(Ggg(), QPoint(cell.left(), cell.center().y()));
        EXPECT_NEAR(runtime.NowSeconds() - start, 0.07, 1e-6);
        EXPECT_TRUE(pausedMeanwhile) << column;
        EXPECT_TRUE(polling.PollingTimer().Enabled());
        EXPECT_TRUE(sent.empty());
        EXPECT_FALSE(FlashEditorBox()->isVisible());
    }
}

TEST_F(FlashEditorTest, DataCellClickOpensTheEditorOverTheCellAndPollingGoesOn) {
    ClickCell(Ggg(), 2, 9);
    QLineEdit* editor = FlashEditorBox();
    ASSERT_TRUE(editor->isVisible());
    // The cell rectangle is moved into panel coordinates by the grid's position before the
    // two-pixel inset is compared.
    const QRect cell = Ggg()->visualRect(Ggg()->model()->index(2, 9)).translated(Ggg()->pos());
    EXPECT_EQ(editor->geometry(), cell.adjusted(2, 2, -2, -2)) << "30 twips inside the cell at 96 dpi";
    EXPECT_TRUE(polling.PollingTimer().Enabled());
    EXPECT_TRUE(sent.empty());
}

TEST_F(FlashEditorTest, NoEditorWhenTheCurrentCellIsFixed) {
    // Below the last row the press moves no cell: after "Read Flash" a page label is current, and
    // at start the corner. Neither has an address, so no editor opens and nothing is written.
    const QPoint belowRows(Ggg()->viewport()->width() - 20, Ggg()->viewport()->height() - 3);
    ASSERT_FALSE(Ggg()->indexAt(belowRows).isValid());
    ClickAt(Ggg(), belowRows);
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    FlashButton("cmdReadFlash")->click();
    ClearRecord();
    ClickAt(Ggg(), belowRows);
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    EXPECT_TRUE(sent.empty());
    // The page label keeps its text after the press.
    EXPECT_EQ(flash.CellText(3, 0), "2");
}

// The values the grid fill below gives a page, (address * 37) mod 256. For example, page 1 offset
// 0 is 32 * 37 mod 256 = 0xA0.
std::vector<int> ImagePattern(int page) {
    std::vector<int> values;
    for (int offset = 0; offset < 32; ++offset)
        values.push_back((page * 32 + offset) * 37 % 256);
    return values;
}

TEST_F(FlashEditorTest, WriteFlashProgramsBothPagesFromTheGrid) {
    for (int address = 0x20; address <= 0x5F; ++address)
        flash.SetCellText(address / 16 - 1, address % 16 + 3, Hex(address * 37 % 256));
    flash.SetCellText(1, 4, ""); // an empty cell programs 0
    flash.EnableWriteFlash();
    QLineEdit* sign = Control<QLineEdit>(picFlash, "txtProgFlashSign");
    std::vector<std::string> signTexts;
    bool signOnItsRow = true;
    // Frames to FlashAddress carry the address being programmed. For example, 0x3C gives row 3 - 1
    // = 2, and the sign must sit on that row.
    onFrame = [&](const SentFrame& frame) {
        if (frame.address == FlashAddress) {
            signTexts.push_back(sign->isVisible() ? sign->text().toStdString() : "hidden");
            const int row = frame.value / 16 - 1;
            signOnItsRow &= sign->y() == Ggg()->rowViewportPosition(row);
        }
    };
    FlashButton("cmdWriteAllFlash")->click();

    std::vector<int> page1 = ImagePattern(1);
    // Cell (1, 4) is address 0x21, offset 1 of page 1, which was emptied above.
    page1[1] = 0;
    EXPECT_EQ(sent, Join(Join(PageProgramming(1, page1), PageRead(1)),
                         Join(PageProgramming(2, ImagePattern(2)), PageRead(2))));
    EXPECT_EQ(Writes().size(), 194u);
    // There is one address frame per byte across both pages.
    ASSERT_EQ(signTexts.size(), 64u);
    EXPECT_EQ(signTexts.front(), "Programming Flash, Page 1");
    EXPECT_EQ(signTexts.back(), "Programming Flash, Page 2");
    EXPECT_TRUE(signOnItsRow);
    EXPECT_FALSE(sign->isVisible());
    EXPECT_FALSE(FlashButton("cmdWriteAllFlash")->isEnabled());
    EXPECT_TRUE(FlashButton("cmdReadFlash")->isEnabled());
    EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0);
    EXPECT_TRUE(polling.PollingTimer().Enabled());
}

TEST_F(FlashEditorTest, WriteFlashThatLosesTheBoardStopsAndNamesTheAddressesInDoubt) {
    for (int address = 0x20; address <= 0x5F; ++address)
        flash.SetCellText(address / 16 - 1, address % 16 + 3, Hex(address * 37 % 256));
    flash.EnableWriteFlash();
    // The board stops replying at the address write for 0x3C, offset 0x1C of page 1. The writes
    // therefore number one leading write, three for each earlier byte, and this one.
    UnplugAt(Write(FlashAddress, 0x3C));

    FlashButton("cmdWriteAllFlash")->click();

    EXPECT_EQ(sent.back(), Write(FlashAddress, 0x3C)) << "nothing after the write that got no reply";
    EXPECT_EQ(Writes().size(), 1u + 3 * 0x1C + 1);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const auto& message = dialogs.Messages()[0];
    EXPECT_EQ(message.text,
              "Flash programming stopped: the write for address 3C got no valid reply. Addresses 3C "
              "to 5F may not hold their new values.");
    EXPECT_EQ(message.title, "Quorvel Monitor");
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_TRUE(polling.PollingTimer().Enabled());
    EXPECT_FALSE(Control<QLineEdit>(picFlash, "txtProgFlashSign")->isVisible());
    EXPECT_TRUE(FlashButton("cmdReadFlash")->isEnabled());
}

TEST_F(FlashEditorTest, AByteTheChipDoesNotTakeIsReportedAndTheGridShowsTheChip) {
    // The chip keeps its byte at 0x57, so the verifying read finds the old value.
    chip->ignored = {0x57};
    const std::string held = MemoryHex(0x57);
    ClickCell(Ggg(), 4, 3 + 7);
    TypeAndEnter(FlashEditorBox(), "3c");

    EXPECT_EQ(Writes().size(), 97u);
    EXPECT_EQ(sent.size(), 32u + 97u + 32u);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(
        dialogs.Messages()[0].text,
        "Flash programming finished, but the chip does not hold what was written:\naddress 57: written 3C, "
        "chip holds " +
            held + "\nThe grid shows what the chip holds.");
    EXPECT_EQ(flash.CellText(4, 3 + 7), held);
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    EXPECT_TRUE(polling.PollingTimer().Enabled());
}

TEST_F(FlashEditorTest, ReadsThatFailShowNoByteAndAnEditReadsThePageAgain) {
    SpoilReplies({Read(0x25), Read(0x46)}, LineFault::SyncLost);
    FlashButton("cmdReadFlash")->click();

    EXPECT_EQ(flash.CellText(1, 3 + 5), "??");
    EXPECT_EQ(flash.CellText(3, 3 + 6), "??");
    EXPECT_EQ(flash.CellText(1, 3 + 4), MemoryHex(0x24));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Reading flash: Addresses 25, 46 gave no valid reply. Their cells show ?? instead of a value.");
    EXPECT_FALSE(flash.FlashPageRead(1)) << "a page with a byte missing does not count as read";
    EXPECT_FALSE(flash.FlashPageRead(2));

    // Programming rewrites the whole page, so an edit reads it first and writes nothing while a
    // byte of it stays unknown.
    ClearRecord();
    // The edit reads page 1 again and 0x25 still fails. Nothing is written, and the message names
    // the single address.
    ClickCell(Ggg(), 1, 3);
    TypeAndEnter(FlashEditorBox(), "11");
    EXPECT_EQ(sent, PageRead(1));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "Reading flash: Address 25 gave no valid reply. Its cell shows ?? instead "
              "of a value. Nothing was written to the chip.");
    EXPECT_TRUE(FlashEditorBox()->isVisible());
    EXPECT_EQ(FlashEditorBox()->text(), "11");
    EXPECT_TRUE(polling.PollingTimer().Enabled());

    // With the fault cleared, the same entry reads the page cleanly and programs it.
    lineFault = nullptr;
    ClearRecord();
    TypeAndEnter(FlashEditorBox(), "11");
    EXPECT_EQ(Writes().size(), 97u);
    EXPECT_EQ(flash.CellText(1, 3 + 5), MemoryHex(0x25));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(FlashEditorTest, CellThatHoldsNoByteRefusesTheWholeCommandBeforeAnyWrite) {
    FlashButton("cmdReadFlash")->click();
    // Row 3 digit 5 is address 0x45 on page 2. The whole Write Flash is refused before any frame
    // is sent and the button stays enabled.
    flash.SetCellText(3, 3 + 5, "1AB"); // only an image file puts such a text there
    flash.EnableWriteFlash();
    ClearRecord();

    FlashButton("cmdWriteAllFlash")->click();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("address 45"), std::string::npos) << dialogs.Messages()[0].text;
    EXPECT_NE(dialogs.Messages()[0].text.find("\"1AB\""), std::string::npos);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(FlashButton("cmdWriteAllFlash")->isEnabled());

    // Editing another byte of that page is refused too; page 1 is still programmable.
    ClickCell(Ggg(), 4, 3);
    TypeAndEnter(FlashEditorBox(), "01");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_TRUE(FlashEditorBox()->isVisible());
    EXPECT_TRUE(polling.PollingTimer().Enabled());
    ClickCell(Ggg(), 1, 3);
    TypeAndEnter(FlashEditorBox(), "01");
    EXPECT_EQ(Writes().size(), 97u);
}

TEST_F(FlashEditorTest, NoSecondChipSequenceStartsWhileAPageIsProgrammed) {
    flash.EnableWriteFlash();
    ClickCell(Ggg(), 1, 3);
    FlashEditorBox()->setText("55");
    bool scheduled = false;
    onFrame = [&](const SentFrame& frame) {
        // The first address frame for 0x28 falls in the middle of page 1's programming. The three
        // presses scheduled then must each be refused with a beep and add no frames.
        if (frame.command == 'Q' && frame.address == FlashAddress && frame.value == 0x28 && !scheduled) {
            scheduled = true;
            // The user presses Enter again and then "Write Flash" while the page is programmed.
            runtime.ScheduleAfter(0.01, [&] { TypeAndEnter(FlashEditorBox(), "66"); });
            runtime.ScheduleAfter(0.02, [&] { FlashButton("cmdWriteAllFlash")->click(); });
            runtime.ScheduleAfter(0.03, [&] { ClickCell(Ggg(), 3, 0); });
        }
    };
    // Enter is sent directly to the box, which already holds "55", so the edit starts here and the
    // scheduled presses arrive during it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(FlashEditorBox(), &enter);

    ASSERT_TRUE(scheduled);
    std::vector<int> expected;
    for (int address = 0x20; address < 0x40; ++address)
        expected.push_back(address == 0x20 ? 0x55 : memory[static_cast<std::size_t>(address)]);
    EXPECT_EQ(sent, Join(Join(PageRead(1), PageProgramming(1, expected)), PageRead(1)));
    EXPECT_EQ(dialogs.Beeps(), 3);
    EXPECT_EQ(std::count(timerAtFrame.begin(), timerAtFrame.end(), true), 0);
}

} // namespace
} // namespace quorvel::test
