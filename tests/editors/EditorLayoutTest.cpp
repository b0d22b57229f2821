/*
 * Checks how the flash and RAM editor pages are built. It compares each named control's place,
 * visibility, enabled state and caption with a table. It checks that every button and label text
 * fits its box. It also checks the shape, sizes, headers, merged page cells and legend of the two
 * grids "ggg" and "gg". The fixture supplies the panels, the editors and the grid and editor-box
 * accessors.
 */
#include "EditorFixture.h"
#include "support/TextRoom.h"

#include <QLabel>

namespace quorvel::test {
namespace {

using EditorLayoutTest = EditorFixture;

// Places in twips (left, top, width, height) at 96 dpi: 15 twips to the pixel.
QRect Twips96(int left, int top, int width, int height) {
    // For example, Twips96(120, 4560, 975, 495) divides each value by 15 and gives QRect(8, 304,
    // 65, 33).
    return Twips(96.0).Rect(left, top, width, height);
}

TEST_F(EditorLayoutTest, ControlsSitAtTheirPlacesWithTheirCaptions) {
    // One expected control: the panel searched, its object name, its pixel rectangle, its caption
    // and its visible and enabled states.
    struct Place {
        QWidget* panel;
        const char* name;
        QRect rect;
        const char* caption;
        bool visible;
        bool enabled;
    };
    const Place places[] = {
        {&picFlash, "cmdReadFlash", Twips96(120, 4560, 975, 495), "Read Flash", true, true},
        {&picFlash, "cmdWriteAllFlash", Twips96(1200, 4560, 975, 495), "Write Flash", true, false},
        {&picFlash, "txtProgFlashSign", Twips96(3360, 2400, 3855, 495), "Programming Flash", false, true},
        {&picFlash, "Label10", Twips96(120, 3480, 855, 615), "Click above to read a single page", true, true},
        {&picFlash, "Label11", Twips96(2880, 3480, 5415, 615),
         "Click in a single grid cell to edit. Press enter to update flash memory", true, true},
        {&picRam, "cmdReadRam", Twips96(240, 3120, 2895, 495), "Read RAM, Display on Grid", true, true},
        {&picRam, "cmdWriteAllRam", Twips96(240, 3840, 2895, 495), "Write Grid to RAM", true, false},
        {&picRam, "cmdRam2Flash", Twips96(4680, 3120, 2895, 495), "Transfer RAM to Flash Page 0", true,
         false},
        {&picRam, "cmdFlash2Ram", Twips96(4680, 3840, 2895, 495), "Transfer Flash Page 0 to RAM", true, true},
        {&picRam, "txtProgRamSign", Twips96(360, 4560, 2535, 495), "Programming RAM", false, true},
        {&picRam, "Label12", Twips96(3720, 120, 3735, 255), "Page 0, 32 bytes of flash shadowed RAM", true,
         true},
        {&picRam, "Label13", Twips96(1320, 2280, 4695, 375),
         "Click in a single grid cell to edit. Press enter to update RAM", true, true},
    };
    for (const Place& place : places) {
        // findChild searches the panel recursively by object name. The ASSERT ends the test on a
        // missing control, because the checks below dereference it.
        QWidget* control = place.panel->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(control, nullptr) << place.name;
        EXPECT_EQ(control->geometry(), place.rect) << place.name;
        EXPECT_EQ(control->isVisible(), place.visible) << place.name;
        EXPECT_EQ(control->isEnabled(), place.enabled) << place.name;
        // Only push buttons, line edits and labels yield a caption, so a control of any other type
        // passes only with an empty caption.
        QString caption;
        if (auto* button = qobject_cast<QPushButton*>(control))
            caption = button->text();
        else if (auto* box = qobject_cast<QLineEdit*>(control))
            caption = box->text();
        else if (auto* label = qobject_cast<QLabel*>(control))
            caption = label->text();
        EXPECT_EQ(caption, QString::fromLatin1(place.caption)) << place.name;
    }
    // The in-place entry boxes stay hidden until a data cell is clicked.
    EXPECT_FALSE(FlashEditorBox()->isVisible());
    EXPECT_FALSE(RamEditorBox()->isVisible());
}

// Every caption and label of both pages fits where it is drawn.
TEST_F(EditorLayoutTest, NoTextIsCutOff) {
    for (const QWidget* panel : {static_cast<QWidget*>(&picFlash), static_cast<QWidget*>(&picRam)}) {
        for (const QPushButton* button : panel->findChildren<QPushButton*>()) {
            // For buttons, the width the caption needs is compared with the width it is given.
            const TextRoom room = CaptionRoom(*button, button->font());
            EXPECT_LE(room.needed, room.available) << button->objectName().toStdString();
        }
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            const QRect box = label->contentsRect();
            // Wrapping the text within the label's contents rectangle gives the height the wrapped
            // lines take, so both the width and the height must fit.
            const QRect needed =
                QFontMetrics(label->font())
                    .boundingRect(box, static_cast<int>(label->alignment()) | Qt::TextWordWrap,
                                  label->text());
            EXPECT_LE(needed.width(), box.width()) << label->objectName().toStdString();
            EXPECT_LE(needed.height(), box.height()) << label->objectName().toStdString();
        }
    }
}

TEST_F(EditorLayoutTest, GridsAreBuiltWithLabelsHeadersAndLegend) {
    QTableWidget* ggg = Ggg();
    EXPECT_EQ(ggg->geometry(), Twips96(120, 480, 9960, 2880));
    // Row 0 is the header and rows 1 to 4 hold two rows per flash page. Column 0 holds the page,
    // column 1 is a one-pixel spacer and column 2 holds the row label. Columns 3 to 18 hold the
    // low digits 0 to F.
    EXPECT_EQ(ggg->rowCount(), 5);
    EXPECT_EQ(ggg->columnCount(), 19);
    EXPECT_EQ(ggg->rowHeight(0), 25);
    EXPECT_EQ(ggg->rowHeight(4), 40);
    EXPECT_EQ(ggg->columnWidth(0), 63);
    EXPECT_EQ(ggg->columnWidth(1), 1);
    EXPECT_EQ(ggg->columnWidth(2), 66);
    EXPECT_EQ(ggg->columnWidth(18), 33);
    EXPECT_EQ(flash.CellText(0, 0), "Page");
    const char* pageColumn[] = {"1", "1", "2", "2"};
    const char* spacers[] = {" ", " ", "  ", "  "};
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(flash.CellText(row, 0), pageColumn[row - 1]);
        EXPECT_EQ(flash.CellText(row, 1), spacers[row - 1]);
        // The row label is row + 1, the address's high digit. Row 4 column 10, for example, is 5 *
        // 16 + 7 = 0x57.
        EXPECT_EQ(flash.CellText(row, 2), std::to_string(row + 1));
    }
    // The page number is merged over its two rows, so each page has one label cell, at row 1 or
    // row 3.
    EXPECT_EQ(ggg->rowSpan(1, 0), 2) << "each page number spans its two rows";
    EXPECT_EQ(ggg->rowSpan(3, 0), 2);
    EXPECT_EQ(flash.CellText(0, 3), "0");
    EXPECT_EQ(flash.CellText(0, 18), "F");
    // The legend picture sits in the header's row-label column.
    EXPECT_FALSE(ggg->item(0, 2)->data(Qt::DecorationRole).value<QPixmap>().isNull()) << "the msn/lsn legend";
    EXPECT_EQ(ggg->item(2, 9)->textAlignment(), Qt::AlignCenter);
    // At start, no page counts as read.
    EXPECT_FALSE(flash.FlashPageRead(1));
    EXPECT_FALSE(flash.FlashPageRead(2));

    // The RAM grid has two data rows, labelled 0 and 1, under headers 0 to F in columns 1 to 16.
    // That gives 32 byte cells.
    QTableWidget* gg = Gg();
    EXPECT_EQ(gg->geometry(), Twips96(120, 480, 9975, 1680));
    EXPECT_EQ(gg->rowCount(), 3);
    EXPECT_EQ(gg->columnCount(), 17);
    EXPECT_EQ(gg->columnWidth(0), 66);
    EXPECT_EQ(gg->columnWidth(16), 37);
    EXPECT_EQ(ram.CellText(1, 0), "0");
    EXPECT_EQ(ram.CellText(2, 0), "1");
    EXPECT_EQ(ram.CellText(0, 1), "0");
    EXPECT_EQ(ram.CellText(0, 16), "F");
    EXPECT_FALSE(gg->item(0, 0)->data(Qt::DecorationRole).value<QPixmap>().isNull());
}

} // namespace
} // namespace quorvel::test
