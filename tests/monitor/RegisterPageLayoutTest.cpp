/*
 * Checks the register page as the monitor fixture builds it: the grid's size, headers, row texts
 * and alignments, which cells carry a picture, where the bit boxes, clear buttons, WOE list and
 * toggles lie over the grid, and where the voltage, meter and temperature labels lie and in what
 * stacking order. Further tests cover the Scan controls switching the polling timer, the font
 * fallback, and that no text is cut off once two polling cycles have filled the page. Expected
 * places are written in twips and turned into pixels with the fixture's twips object.
 */
#include "MonitorFixture.h"
#include "monitor/RegisterTable.h"
#include "monitor/SimpleWidgets.h"
#include "platform/Fonts.h"
#include "support/TextRoom.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPushButton>
#include <set>

namespace quorvel::test {
namespace {

class RegisterPageLayoutTest : public MonitorFixture {
protected:
    // Converts a twip rectangle with the fixture's twips, so expectations can be written in the
    // twip figures the layout uses.
    QRect Expected(int left, int top, int width, int height) const {
        return twips.Rect(left, top, width, height);
    }
    // Position in form.children(); Qt keeps that list in stacking order, so a larger index means
    // drawn above the lower siblings.
    int IndexAmongSiblings(const QString& name) const {
        return static_cast<int>(form.children().indexOf(Find<QWidget>(name)));
    }
};

TEST_F(RegisterPageLayoutTest, TheGridHasItsColumnsRowsAndTexts) {
    const RegisterGrid& g = Grid();
    // One fixed header row of 400 twips over sixteen register rows of 300: 5200 twips of rows,
    // while the columns below add up to 9860, both a little less than the grid's own rectangle.
    EXPECT_EQ(g.Rows(), 17);
    EXPECT_EQ(g.Cols(), 8);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_TRUE(g.WordWrap());
    EXPECT_EQ(g.geometry(), Expected(120, 120, 9975, 5295));
    EXPECT_EQ(g.RowHeight(0), 400);
    for (int row = 1; row < 17; ++row)
        EXPECT_EQ(g.RowHeight(row), 300);

    struct Column {
        const char* header;
        int width;
        double headerPoints;
    };
    // Total Dec is the only header at 12 points; every header is centred.
    const std::vector<Column> columns{{"Addr", 700, 10},       {"Name", 1000, 10}, {"Description", 4700, 10},
                                      {"Binary", 800, 10},     {"Hex", 450, 10},   {"Dec", 550, 10},
                                      {"Total Dec", 1200, 12}, {"Clr", 460, 10}};
    for (int col = 0; col < 8; ++col) {
        const Column& c = columns[static_cast<std::size_t>(col)];
        EXPECT_EQ(g.Text(0, col), c.header);
        EXPECT_EQ(g.ColWidth(col), c.width);
        EXPECT_EQ(g.CellFontSize(0, col), c.headerPoints);
        EXPECT_EQ(g.CellAlignment(0, col), Qt::AlignCenter);
    }

    struct Row {
        const char *addr, *name, *description;
    };
    // Rows run from the highest register address down; MODE/WOE and CLR have no description, so
    // those two cells must have no alignment of their own either.
    const std::vector<Row> rows{
        {"0x72", "BATH", "SIGN AND OFFSET VOLT(BITS 11-15) / BAT VOLT(BITS 8-10)"},
        {"0x71", "BATL", "BATTERY VOLTAGE(BITS 0-7)"},
        {"0x6E", "DCRH", "DISCHARGE COUNT REGISTER  -  HIGH BYTE"},
        {"0x6D", "DCRL", "DISCHARGE COUNT REGISTER  -  LOW BYTE"},
        {"0x6C", "CCRH", "CHARGE COUNT REGISTER  -  HIGH BYTE"},
        {"0x6B", "CCRL", "CHARGE COUNT REGISTER  -  LOW BYTE"},
        {"0x6A", "SCRH", "SELF-DISCHARGE COUNT REGISTER  -  HIGH BYTE"},
        {"0x69", "SCRL", "SELF-DISCHARGE COUNT REGISTER  -  LOW BYTE"},
        {"0x68", "DTCH", "DISCHARGE TIMER COUNTER REGISTER  -  HIGH BYTE"},
        {"0x67", "DTCL", "DISCHARGE TIMER COUNTER REGISTER  -  LOW BYTE"},
        {"0x66", "CTCH", "CHARGE TIMER COUNTER REGISTER  -  HIGH BYTE"},
        {"0x65", "CTCL", "CHARGE TIMER COUNTER REGISTER  -  LOW BYTE"},
        {"0x64", "MODE/WOE", ""},
        {"0x63", "CLR", ""},
        {"0x61", "TEMPH", "TEMPERATURE  -  HIGH BYTE"},
        {"0x60", "TEMPL", "TEMPERATURE  -  LOW BYTE"},
    };
    const Qt::Alignment rightCentre = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 1; row <= 16; ++row) {
        SCOPED_TRACE(row);
        const Row& r = rows[static_cast<std::size_t>(row - 1)];
        EXPECT_EQ(g.Text(row, GridCol::Addr), r.addr);
        EXPECT_EQ(g.Text(row, GridCol::Name), r.name);
        EXPECT_EQ(g.Text(row, GridCol::Description), r.description);
        EXPECT_EQ(g.CellAlignment(row, GridCol::Addr), Qt::AlignCenter);
        EXPECT_EQ(g.CellAlignment(row, GridCol::Name), Qt::AlignCenter);
        // A description cell has its own alignment only when it has text, and Binary never has
        // one, leaving both to the grid's default.
        EXPECT_EQ(g.HasCellAlignment(row, GridCol::Description), *r.description != '\0');
        if (*r.description) {
            EXPECT_EQ(g.CellAlignment(row, GridCol::Description), rightCentre);
        }
        EXPECT_EQ(g.CellAlignment(row, GridCol::Hex), rightCentre);
        EXPECT_FALSE(g.HasCellAlignment(row, GridCol::Binary));
        // Before the first polling step the value columns are empty.
        for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec, GridCol::Clr})
            EXPECT_EQ(g.Text(row, col), "");
    }
}

TEST_F(RegisterPageLayoutTest, DeadCellsCarryThePictureInExactlyTheListedCells) {
    // Columns 5 and 6 are Dec and Total Dec: both are dead on the two voltage rows, and Total Dec
    // also on every even row from 4 to 16. Any other cell with a picture fails the check too.
    const std::set<std::pair<int, int>> dead{{1, 5}, {2, 5},  {1, 6},  {2, 6},  {4, 6}, {6, 6},
                                             {8, 6}, {10, 6}, {12, 6}, {14, 6}, {16, 6}};
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(Grid().HasCellPicture(row, col), dead.count({row, col}) == 1) << row << "," << col;
}

TEST_F(RegisterPageLayoutTest, TheOverlaysSitOverTheirCellsByTheTwipFormulas) {
    const RegisterGrid& g = Grid();
    const int left = 120;
    const int top = 120;
    const int description = left + g.CellLeft(GridCol::Description);
    // Bit i sits 575 twips left of bit i - 1, so bit 0 is rightmost at description + 4075 and bit
    // 7 at description + 50; bit 0's box is 560 wide instead of 615, and each box starts 20 twips
    // below its row's top.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Find<QWidget>(QString("txtBitHVltg%1").arg(i))->geometry(),
                  Expected(description + 4075 - 575 * i, top + g.CellTop(1) + 20, 615, 285));
        // txtBitBold 8 to 15 lie on row 13 (MODE/WOE) and 0 to 7 on row 14 (CLR), in the same
        // columns as the row-1 voltage bits.
        EXPECT_EQ(Find<QWidget>(QString("txtBitBold%1").arg(8 + i))->geometry(),
                  Expected(description + 4075 - 575 * i, top + g.CellTop(13) + 20, i == 0 ? 560 : 615, 285));
        EXPECT_EQ(Find<QWidget>(QString("txtBitBold%1").arg(i))->geometry(),
                  Expected(description + 4075 - 575 * i, top + g.CellTop(14) + 20, i == 0 ? 560 : 615, 285));
    }
    const int clrLeft = left + g.CellLeft(GridCol::Clr) + 20;
    // Clear button i lies on row 2i + 3, the high-byte row of its counter: rows 3, 5, 7, 9 and 11;
    // All lies on the CLR row.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Find<QWidget>(QString("cmdClr%1").arg(i))->geometry(),
                  Expected(clrLeft, top + g.CellTop(2 * i + 3) + 30, 460, 255));
    EXPECT_EQ(Find<QWidget>("cmdClrAll")->geometry(), Expected(clrLeft, top + g.CellTop(14) + 30, 460, 255));
    const QWidget* woe = Find<QWidget>("cboWOE");
    // Only the list's position and width are fixed here; its height is left to the widget.
    EXPECT_EQ(woe->pos(), twips.Point(left + g.CellLeft(GridCol::TotalDec) + 20, top + g.CellTop(13) + 15));
    EXPECT_EQ(woe->width(), twips.ToPixels(1200));
    EXPECT_EQ(Find<QWidget>("chkGPIEN")->geometry(),
              Expected(description + 60, top + g.CellTop(13) + 30, 570, 255));
    EXPECT_EQ(Find<QWidget>("chkStat")->geometry(),
              Expected(description + 630, top + g.CellTop(13) + 30, 570, 255));
    // GPIEN is a checkable push button rather than a check box, which is why it is looked up as
    // QPushButton.
    EXPECT_TRUE(Find<QPushButton>("chkGPIEN")->isCheckable());
    // The overlays lie above the grid.
    EXPECT_GT(picRegisters->children().indexOf(Find<QWidget>("txtBitBold15")),
              picRegisters->children().indexOf(&Grid()));
    EXPECT_GT(picRegisters->children().indexOf(Find<QWidget>("chkGPIEN")),
              picRegisters->children().indexOf(Find<QWidget>("txtBitBold15")));
}

TEST_F(RegisterPageLayoutTest, TheGridNeverKeepsTheFocus) {
    // The window is shown and activated, with events processed after each step, so that focus
    // changes have taken effect; focus handed to the grid must end up on picRegisters.
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    Grid().setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), picRegisters);
    EXPECT_FALSE(Grid().hasFocus());
}

TEST_F(RegisterPageLayoutTest, TheReadingsLieWhereTheLayoutPutsThemInStackingOrder) {
    // The three blockers are shown, borderless and pale yellow; the voltage texts must stack above
    // them and every meter caption below shpBlocker0.
    EXPECT_EQ(Find<QWidget>("shpBlocker0")->geometry(), Expected(6120, 840, 2415, 1335));
    EXPECT_EQ(Find<QWidget>("shpBlocker1")->geometry(), Expected(9000, 840, 615, 1335));
    EXPECT_EQ(Find<QWidget>("shpBlocker2")->geometry(), Expected(8160, 960, 1095, 1095));
    for (int i = 0; i < 3; ++i) {
        auto* blocker = dynamic_cast<ShapeWidget*>(Find<QWidget>(QString("shpBlocker%1").arg(i)));
        EXPECT_FALSE(blocker->isHidden());
        EXPECT_FALSE(blocker->BorderVisible());
        EXPECT_EQ(blocker->FillColor(), QColor(255, 255, 192));
    }
    auto* battery = dynamic_cast<ShapeWidget*>(Find<QWidget>("shpBattBkgnd"));
    EXPECT_EQ(battery->geometry(), Expected(5620, 985, 375, 510));
    EXPECT_EQ(battery->FillColor(), QColor(64, 64, 64));
    // The battery background is not a solid fill, and the RSOC shape starts hidden at the
    // battery's left edge, stacked above it.
    EXPECT_NE(battery->FillStyle(), Qt::SolidPattern);
    EXPECT_TRUE(Find<QWidget>("shpRSOC")->isHidden());
    EXPECT_EQ(Find<QWidget>("shpRSOC")->x(), twips.ToPixels(5620));

    const std::vector<std::pair<const char*, const char*>> captions{{"lblGeneric6", "Raw Voltage:"},
                                                                    {"lblGeneric2", "Offset Voltage:"},
                                                                    {"lblGeneric3", "Gain Correction:"},
                                                                    {"lblGeneric4", "Corrected Voltage:"}};
    const std::vector<const char*> valueNames{"lblRawVltg", "lblOfstVltg", "lblCorrFactor", "lblVltg"};
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<std::size_t>(i);
        EXPECT_EQ(LabelText(captions[index].first), captions[index].second);
        // The four voltage rows are 240 twips apart from 1080, with caption at 6720, value at 8280
        // and unit at 9000; the corrected voltage, i = 3, sits at 1800.
        EXPECT_EQ(Find<QWidget>(captions[index].first)->pos(), twips.Point(6720, 1080 + 240 * i));
        const QLabel* value = Find<QLabel>(valueNames[index]);
        EXPECT_EQ(value->geometry(), Expected(8280, 1080 + 240 * i, 685, 255));
        EXPECT_TRUE(value->alignment() & Qt::AlignRight);
        EXPECT_EQ(value->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(Find<QWidget>(QString("lblVoltUnit%1").arg(i))->pos(), twips.Point(9000, 1080 + 240 * i));
        // Voltage readings above the blockers above the meters.
        EXPECT_GT(IndexAmongSiblings(valueNames[index]), IndexAmongSiblings("shpBlocker2"));
        EXPECT_GT(IndexAmongSiblings(captions[index].first), IndexAmongSiblings("shpBlocker0"));
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_LT(IndexAmongSiblings(QString("lblMeterLabel%1").arg(i)), IndexAmongSiblings("shpBlocker0"));
    EXPECT_GT(IndexAmongSiblings("shpRSOC"), IndexAmongSiblings("shpBattBkgnd"));

    // Shown meters: values 0-2 and the captions but "Batt. Vltg", "Current", "Avg Curr".
    const std::set<QString> shown{"lblMeter0",      "lblMeter1",      "lblMeter2",      "lblMeterLabel0",
                                  "lblMeterLabel1", "lblMeterLabel2", "lblMeterLabel3", "lblMeterLabel4"};
    // Every meter widget but lblMeter3 must be shown exactly when it is in the set; lblMeter3 is
    // never created, which the next check proves and the geometry loop skips.
    for (const char* name :
         {"lblMeter0", "lblMeter1", "lblMeter2", "lblMeter4", "lblMeter5", "lblMeter6", "lblMeter7",
          "lblMeterLabel0", "lblMeterLabel1", "lblMeterLabel2", "lblMeterLabel3", "lblMeterLabel4",
          "lblMeterLabel5", "lblMeterLabel6", "lblMeterLabel7"})
        EXPECT_EQ(!Find<QWidget>(name)->isHidden(), shown.count(name) == 1) << name;
    EXPECT_EQ(form.findChild<QWidget*>("lblMeter3"), nullptr);
    // Two columns of four: captions 900 wide, values 1200 wide, rows 300 apart (a label whose text
    // needs more room in a substitute face grows to the right).
    for (int i = 0; i < 8; ++i) {
        // Row i % 4 of a column, 300 twips apart from 900: i = 5 is the second row of the right
        // column, top 1200, caption at 8340 and value at 9420.
        const int top = 900 + 300 * (i % 4);
        const QRect caption = Find<QWidget>(QString("lblMeterLabel%1").arg(i))->geometry();
        EXPECT_EQ(caption.topLeft(), twips.Point(i < 4 ? 6120 : 8340, top)) << i;
        // The caption must only contain its 900 by 285 rectangle, since it may grow to the right;
        // its top-left must still match exactly.
        EXPECT_TRUE(caption.contains(Expected(i < 4 ? 6120 : 8340, top, 900, 285))) << i;
        if (i != 3) {
            EXPECT_EQ(Find<QWidget>(QString("lblMeter%1").arg(i))->geometry(),
                      Expected(i < 4 ? 7080 : 9420, top, 1200, 285))
                << i;
        }
    }
    // The trailing space in the first caption is part of the expected text.
    EXPECT_EQ(LabelText("lblMeterLabel0"), "Rem Cap ");
    EXPECT_EQ(LabelText("lblMeterLabel5"), "Batt. Vltg");

    // Single labels and the Sleep and Scan controls at their twip positions; for most only the
    // top-left is fixed.
    EXPECT_EQ(Find<QWidget>("lblextra2")->pos(), twips.Point(9720, 1320));
    EXPECT_EQ(Find<QWidget>("lblStat")->pos(), twips.Point(4920, 1125));
    EXPECT_EQ(LabelText("lblGeneric1"), "Temperature =");
    EXPECT_EQ(Find<QWidget>("lblGeneric1")->pos(), twips.Point(5760, 2280));
    EXPECT_EQ(Find<QWidget>("lblTemperature")->pos(), twips.Point(6960, 2280));
    EXPECT_EQ(Find<QWidget>("lblGeneric5")->pos(), twips.Point(7560, 2280));
    EXPECT_EQ(Find<QWidget>("cmdSleep")->geometry(), Expected(360, 6480, 615, 375));
    EXPECT_EQ(Find<QWidget>("chkScan")->pos(), twips.Point(360, 6960));
    EXPECT_EQ(Find<QWidget>("lblScan")->geometry(), Expected(600, 6870, 735, 375));
    EXPECT_EQ(LabelText("lblScan"), "Scan");
    EXPECT_EQ(Find<QPushButton>("cmdSleep")->text(), "Sleep");
}

TEST_F(RegisterPageLayoutTest, ScanLabelAndBoxSwitchThePollingTimer) {
    EXPECT_FALSE(monitor->ScanChecked());
    // Scan starts off with the timer interval at 200; a press and release on the label, not only a
    // click on the box, turns scanning on and enables the timer, and the box then turns it off.
    EXPECT_EQ(monitor->PollingTimer().Interval(), 200);
    auto* label = dynamic_cast<ClickLabel*>(Find<QLabel>("lblScan"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
    EXPECT_TRUE(monitor->ScanChecked());
    EXPECT_TRUE(monitor->PollingTimer().Enabled());
    Find<QCheckBox>("chkScan")->click();
    EXPECT_FALSE(monitor->PollingTimer().Enabled());

    // Hiding the scan controls hides the box, its label and the Sleep button together.
    monitor->SetScanControlsVisible(false);
    for (const char* name : {"chkScan", "lblScan", "cmdSleep"})
        EXPECT_TRUE(Find<QWidget>(name)->isHidden()) << name;
}

TEST_F(RegisterPageLayoutTest, LayoutFontsFallBackToInstalledFamilies) {
    // An empty family list is accepted, since there is then nothing to fall back to; otherwise
    // each requested face must resolve to an installed family.
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"MS Sans Serif", "Arial", "Comic Sans MS"}) {
        const QString closest = ClosestFamily(family);
        EXPECT_TRUE(installed.contains(closest, Qt::CaseInsensitive) || installed.isEmpty())
            << family << " -> " << closest.toStdString();
    }
    // lblextra2 and lblMeter0 must use whatever the fallback gives for their requested face,
    // lblextra2 at 12 points.
    EXPECT_EQ(Find<QLabel>("lblextra2")->font().family(), ClosestFamily("Comic Sans MS"));
    EXPECT_DOUBLE_EQ(Find<QLabel>("lblextra2")->font().pointSizeF(), 12.0);
    EXPECT_EQ(Find<QLabel>("lblMeter0")->font().family(), ClosestFamily("Comic Sans MS"));
}

// Every text of the page, with readings at their widest, fits where it is drawn.
TEST_F(RegisterPageLayoutTest, NoTextIsCutOff) {
    // A first cycle with every byte 0xFF, then a second with zeros, a DCR of 60000 and a DTC of
    // 100, the second giving the negative currents; lblMeter6 must then have text, or the label
    // check below would prove nothing for it.
    memory.assign(256, 0xFF);
    StartScan();
    RunCycles(1);
    memory.assign(256, 0x00);
    SetWord(0x6D, 60000);
    SetWord(0x67, 100);
    RunCycles(1); // discharging: negative currents
    ASSERT_FALSE(LabelText("lblMeter6").empty());

    // Each non-empty label's text must fit its contents rectangle on one line, by width and by
    // height.
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width())
            << label->objectName().toStdString() << ": " << label->text().toStdString();
        EXPECT_LE(metrics.height(), label->contentsRect().height()) << label->objectName().toStdString();
    }
    for (const BitBox* box : form.findChildren<BitBox*>()) {
        // A bit box is measured in the font it reports drawing with, keeping two pixels spare on
        // each side.
        const QRect needed = QFontMetrics(box->DrawnFont()).boundingRect(box->Text());
        EXPECT_LE(needed.width(), box->width() - 4) << box->objectName().toStdString();
    }
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        // CaptionRoom gives the room a caption needs and the room it has in the given font;
        // checkable buttons are measured bold because their caption turns bold when checked.
        QFont font = button->font();
        if (button->isCheckable())
            font.setBold(true); // a toggle's caption turns bold and must fit then too
        const TextRoom room = CaptionRoom(*button, font);
        EXPECT_LE(room.needed, room.available) << button->objectName().toStdString();
    }
    const RegisterGrid& g = Grid();
    for (int row = 0; row < g.Rows(); ++row) {
        for (int col = 0; col < g.Cols(); ++col) {
            const QString text = QString::fromStdString(g.Text(row, col));
            if (text.trimmed().isEmpty())
                continue;
            // Grid cells are measured with word wrap in their drawn font, inside the cell less two
            // pixels left and right and one top and bottom; blank cells are skipped.
            const QRect box = g.CellRectPixels(row, col).adjusted(2, 1, -2, -1);
            const QRect needed = QFontMetrics(g.DrawnFont(row, col))
                                     .boundingRect(QRect(QPoint(), box.size()), Qt::TextWordWrap, text);
            EXPECT_LE(needed.width(), box.width()) << row << "," << col << " " << text.toStdString();
            EXPECT_LE(needed.height(), box.height()) << row << "," << col << " " << text.toStdString();
        }
    }
}

} // namespace
} // namespace quorvel::test
