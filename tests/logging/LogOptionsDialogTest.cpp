/*
 * Tests the Logging Options dialog. Building it loads its nine register boxes, interval list and
 * CSV box from ProgramValues. OK produces a choice, which the tests store through
 * SettingsStore::SaveLogOptions into both the values and the ini file, the way the main window
 * does. Cancel, Escape and the close box must leave both untouched. The fixture writes a complete
 * ini file into a temporary folder, and Setting reads keys back with a "<missing>" default so that
 * an absent key can be told apart from an empty one.
 */
#include "logging/LogOptionsDialog.h"

#include "DataLogFixture.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace quorvel::test {
namespace {

// The captions of boxes 0 to 8, which are also the keys in the [Logging] section.
const char* const Names[] = {"DCR", "CCR", "SCR", "DTC", "CTC", "MODE/WOE", "CLR", "TEMP", "BAT"};

class LogOptionsDialogTest : public ::testing::Test {
protected:
    // Every test starts with all nine registers ticked, an interval of 10, and the matching ini
    // file on disk.
    LogOptionsDialogTest() {
        values.IniFileName = dir.filePath(QStringLiteral("QUORVEL.ini")).toStdString();
        values.LogRegisterList = AllNine;
        values.LogRate = "10";
        WriteFile(values.IniFileName, Settings);
    }

    // Reads a [Logging] key of up to 60 characters.
    std::string Setting(const char* key) const {
        std::string out;
        profile::GetString("Logging", key, "<missing>", out, 60, values.IniFileName);
        return out;
    }
    // OK, then the choice applied through the settings store, as the window does.
    void Ok(LogOptionsDialog& dialog) {
        dialog.CmdOkClick();
        Apply(dialog);
    }
    // Checks first that the dialog was accepted, so a rejected dialog never saves anything.
    void Apply(const LogOptionsDialog& dialog) {
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        SettingsStore(values).SaveLogOptions(dialog.Choice());
    }
    // The checked state of each box, in index order.
    std::vector<bool> Boxes(LogOptionsDialog& dialog) const {
        std::vector<bool> checked;
        for (int i = 0; i < 9; ++i)
            checked.push_back(dialog.chkLog(i).isChecked());
        return checked;
    }

    // Compared byte for byte after a cancel, to prove that the file was not rewritten.
    static inline const std::string Settings =
        "[Logging]\r\nDCR=True\r\nCCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\n"
        "MODE/WOE=True\r\nCLR=True\r\nTEMP=True\r\nBAT=True\r\nComm Delay=0.07\r\n"
        "Log Rate=10\r\n[System]\r\nComm Port=1\r\n";
    QTemporaryDir dir;
    ProgramValues values;
};

// Positions are checked in pixels for the given Twips scale.
TEST_F(LogOptionsDialogTest, LaysOutTheControlsAtTheirTwipPositions) {
    LogOptionsDialog dialog(values, nullptr, Twips(96.0));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmLogOptions"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Logging Options"));
    EXPECT_EQ(dialog.size(), QSize(403, 198));
    // The dialog has neither a minimize nor a maximize button.
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));

    auto* label1 = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), QStringLiteral("Registers to Log"));
    EXPECT_EQ(label1->pos(), QPoint(32, 24));
    auto* label2 = dialog.findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->text(), QStringLiteral("Logging Interval (sec)"));
    EXPECT_EQ(label2->pos(), QPoint(24, 144));
    auto* shape1 = dialog.findChild<QWidget*>(QStringLiteral("Shape1"));
    ASSERT_NE(shape1, nullptr);
    EXPECT_EQ(shape1->geometry(), QRect(24, 40, 257, 89));

    const QPoint boxes[] = {{32, 48},  {32, 72},  {32, 96},  {112, 48}, {112, 72},
                            {112, 96}, {200, 48}, {200, 72}, {200, 96}};
    for (int i = 0; i < 9; ++i) {
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("chkLog%1").arg(i));
        ASSERT_EQ(box, &dialog.chkLog(i));
        EXPECT_EQ(box->text(), QString::fromLatin1(Names[i]));
        EXPECT_EQ(box->pos(), boxes[i]) << i;
        // Above the frame, so that it does not hide them.
        EXPECT_GT(dialog.children().indexOf(box), dialog.children().indexOf(shape1));
    }

    // No caption runs into the next column.
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(dialog.chkLog(i).geometry().right(), dialog.chkLog(i + 3).x()) << i;

    QComboBox& list = dialog.cboLog();
    EXPECT_EQ(list.objectName(), QStringLiteral("cboLog"));
    // The list cannot be typed into, so only these six intervals can be chosen.
    EXPECT_FALSE(list.isEditable());
    EXPECT_EQ(list.pos(), QPoint(24, 160));
    EXPECT_EQ(list.width(), 113);
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    EXPECT_EQ(items, (QStringList{"5", "10", "15", "20", "30", "60"}));

    // The CSV box sits beside the list, clear of it and of the buttons, whole inside the dialog.
    const QRect csv = dialog.chkCsv().geometry();
    EXPECT_GT(csv.left(), list.geometry().right());
    EXPECT_GT(csv.top(), shape1->geometry().bottom());
    EXPECT_TRUE(dialog.rect().contains(csv));

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->geometry(), QRect(312, 40, 65, 33));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(cancel->geometry(), QRect(312, 88, 65, 33));
}

// index is the expected list index, where -1 means nothing is selected.
struct LoadCase {
    std::string logRate;
    int index;
    std::string list;
    std::vector<bool> boxes;
};

// The interval matches by number, so "10.0" selects "10". A value that is not listed, such as "7",
// leaves no selection and empty text. Lowercase "dtc" does not tick DTC.
TEST_F(LogOptionsDialogTest, LoadSelectsTheIntervalByNumberAndTicksTheListedRegisters) {
    const std::vector<bool> all(9, true);
    const LoadCase cases[] = {
        {"5", 0, AllNine, all},
        {"10", 1, AllNine, all},
        {"10.0", 1, AllNine, all},
        {"60", 5, AllNine, all},
        {"7", -1, "", std::vector<bool>(9, false)},
        {"0", -1, "DCR     \tTEMP    \t", {true, false, false, false, false, false, false, true, false}},
        {"abc", -1, "MODE/WOE\tBAT     \t", {false, false, false, false, false, true, false, false, true}},
        // The search is by substring and case-sensitive.
        {"30", 4, "xxSCRxx dtc", {false, false, true, false, false, false, false, false, false}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.logRate + " / " + c.list);
        values.LogRate = c.logRate;
        values.LogRegisterList = c.list;
        LogOptionsDialog dialog(values);
        EXPECT_EQ(dialog.cboLog().currentIndex(), c.index);
        if (c.index < 0) {
            EXPECT_EQ(dialog.cboLog().currentText(), QString());
        }
        EXPECT_EQ(Boxes(dialog), c.boxes);
    }
}

TEST_F(LogOptionsDialogTest, OkWithAnIntervalOutsideTheListAndAllBoxesClearedStoresEmptyChoices) {
    values.LogRate = "7";
    LogOptionsDialog dialog(values);
    for (int i = 0; i < 9; ++i)
        dialog.chkLog(i).setChecked(false);
    Ok(dialog);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Clearing every box gives an empty list.
    EXPECT_EQ(values.LogRegisterList, "");
    for (const char* name : Names)
        EXPECT_EQ(Setting(name), "False") << name;
    // Present and empty: the next start reads it as missing and writes the default back. Until then
    // LogRate holds the same empty text.
    EXPECT_EQ(Setting("Log Rate"), "");
    EXPECT_EQ(values.LogRate, "");
    EXPECT_NE(ReadFile(values.IniFileName).find("Log Rate=\r\n"), std::string::npos);
}

// The boxes are ticked in the order 8, 5, 0, 7, yet the stored list follows index order. List
// index 4 is "30".
TEST_F(LogOptionsDialogTest, OkRebuildsTheListInTheFixedOrderAndStoresTheInterval) {
    values.LogRegisterList = "";
    LogOptionsDialog dialog(values);
    for (const int i : {8, 5, 0, 7})
        dialog.chkLog(i).setChecked(true);
    dialog.cboLog().setCurrentIndex(4);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    Apply(dialog);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(values.LogRegisterList, "DCR     \tMODE/WOE\tTEMP    \tBAT     \t");
    EXPECT_EQ(values.LogRate, "30");
    const char* const expected[] = {"True", "False", "False", "False", "False",
                                    "True", "False", "True",  "True"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Setting(Names[i]), expected[i]) << Names[i];
    EXPECT_EQ(Setting("Log Rate"), "30");
    // The other keys stay.
    std::string port;
    // Keys outside [Logging] remain in the file.
    profile::GetString("System", "Comm Port", "", port, 60, values.IniFileName);
    EXPECT_EQ(port, "1");

    LogOptionsDialog reopened(values);
    EXPECT_EQ(Boxes(reopened),
              (std::vector<bool>{true, false, false, false, false, true, false, true, true}));
    EXPECT_EQ(reopened.cboLog().currentText(), QStringLiteral("30"));
}

// Pressing OK with the CSV box unchanged writes no "Write CSV" key. Changing it writes the key,
// and a reopened dialog shows the stored choice.
TEST_F(LogOptionsDialogTest, TheCsvChoiceIsWrittenOnlyWhenOkChangesIt) {
    {
        LogOptionsDialog untouched(values);
        EXPECT_FALSE(untouched.chkCsv().isChecked());
        EXPECT_EQ(untouched.chkCsv().text(), QStringLiteral("Also write CSV"));
        Ok(untouched);
    }
    EXPECT_EQ(Setting("Write CSV"), "<missing>");
    EXPECT_FALSE(values.WriteCsv);

    {
        LogOptionsDialog ticking(values);
        ticking.chkCsv().setChecked(true);
        Ok(ticking);
    }
    EXPECT_TRUE(values.WriteCsv);
    EXPECT_EQ(Setting("Write CSV"), "True");

    LogOptionsDialog reopened(values);
    EXPECT_TRUE(reopened.chkCsv().isChecked());
    reopened.chkCsv().setChecked(false);
    Ok(reopened);
    EXPECT_FALSE(values.WriteCsv);
    EXPECT_EQ(Setting("Write CSV"), "False");
}

// Four ways to dismiss the dialog. Each runs after the boxes, the interval and the CSV box have
// been changed, and each must give Rejected with the values and the ini file unchanged.
TEST_F(LogOptionsDialogTest, CancelEscapeAndTheCloseBoxChangeNothing) {
    const std::function<void(LogOptionsDialog&)> ways[] = {
        [](LogOptionsDialog& d) { d.CmdCancelClick(); },
        [](LogOptionsDialog& d) { d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); },
        [](LogOptionsDialog& d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &escape);
        },
        [](LogOptionsDialog& d) {
            // The dialog must be visible, because QDialog turns the close of a visible dialog into
            // a rejection.
            d.show();
            d.close();
        },
    };
    values.LogRegisterList = "CCR     \tCLR     \t";
    values.LogRate = "15";
    for (std::size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        LogOptionsDialog dialog(values);
        dialog.chkLog(0).setChecked(true);
        dialog.chkLog(1).setChecked(false);
        dialog.cboLog().setCurrentIndex(5);
        dialog.chkCsv().setChecked(true);
        ways[way](dialog);

        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(values.LogRegisterList, "CCR     \tCLR     \t");
        EXPECT_EQ(values.LogRate, "15");
        EXPECT_FALSE(values.WriteCsv);
        EXPECT_EQ(ReadFile(values.IniFileName), Settings);
        LogOptionsDialog reopened(values);
        EXPECT_EQ(Boxes(reopened),
                  (std::vector<bool>{false, true, false, false, false, false, true, false, false}));
        EXPECT_EQ(reopened.cboLog().currentText(), QStringLiteral("15"));
    }
}

// Return on the shown dialog presses the default button, which is OK.
TEST_F(LogOptionsDialogTest, EnterPressesOk) {
    LogOptionsDialog dialog(values);
    dialog.show();
    dialog.chkLog(3).setChecked(false);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    Apply(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Setting("DTC"), "False");
}

TEST_F(LogOptionsDialogTest, ShowLogOptionsOpensModallyAtItsScreenPosition) {
    QWidget owner;
    QPoint shownAt;
    bool wasModal = false;
    // The queued call runs only once the modal loop inside ShowLogOptions is running. It records
    // whether the dialog is modal and where it sits, unticks DCR and clicks OK, and that ends the
    // loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        wasModal = dialog->isModal();
        shownAt = dialog->pos();
        dialog->findChild<QCheckBox*>(QStringLiteral("chkLog0"))->setChecked(false);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    const std::optional<LogOptionsChoice> choice = ShowLogOptions(values, &owner);
    ASSERT_TRUE(choice.has_value());
    SettingsStore(values).SaveLogOptions(*choice);

    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownAt, Twips::ForPrimaryScreen().Point(4000, 2000));
    // With DCR unticked, the rebuilt list now begins with CCR.
    EXPECT_EQ(values.LogRegisterList.substr(0, 9), "CCR     \t");
    EXPECT_EQ(Setting("DCR"), "False");
}

} // namespace
} // namespace quorvel::test
