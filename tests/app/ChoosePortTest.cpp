/*
 * Tests the dialog that picks a serial device for port 1 or 2. It is first tested alone, fed by a
 * fake lister and a fake port-to-device lookup that read the fixture's fields. Then it is tested
 * through the program's menu item, where OK writes the choice under [Ports] of the settings file
 * and switches the program to that port. The fixture's lambdas capture `this` and read `port1`,
 * `port2` and `devices` at call time. A test can therefore change them after the dialog is built,
 * and the next lookup or Refresh sees the change.
 */
#include "AppFixture.h"
#include "app/ChoosePortDialog.h"
#include "app/SettingsWriteNotice.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <sys/stat.h>

namespace quorvel::test {
namespace {

// Fills a SerialDeviceEntry in its aggregate field order: path, aliases, description, maker,
// serial, then whether the device may be opened.
SerialDeviceEntry Entry(std::string path, std::vector<std::string> aliases, std::string description,
                        std::string maker, std::string serial, bool mayOpen) {
    return {std::move(path),  std::move(aliases), std::move(description),
            std::move(maker), std::move(serial),  mayOpen};
}

// Used as the first adapter's path and also as one of its aliases, so a port set to /dev/ttyUSB0
// is shown and selected on this row.
const std::string ById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// The tests expect these as table rows 0 and 1: an openable adapter with all its facts, then a
// device with no facts that may not be opened.
std::vector<SerialDeviceEntry> TwoAdapters() {
    return {Entry(ById, {"/dev/ttyUSB0", ById}, "FT232R USB UART", "FTDI", "A50285BI", true),
            Entry("/dev/ttyS0", {"/dev/ttyS0"}, "", "", "", false)};
}

// Reads every column of one row; each cell is dereferenced, so even empty cells must hold an item.
std::vector<QString> Row(QTableWidget& table, int row) {
    std::vector<QString> cells;
    for (int column = 0; column < table.columnCount(); ++column)
        cells.push_back(table.item(row, column)->text());
    return cells;
}

class ChoosePortDialogTest : public ::testing::Test {
protected:
    // Port 2 maps to `port2` and any other number to `port1`; the fields are read when the dialog
    // asks, not when the lambda is made.
    ChoosePortDialog::CurrentDevice Current() {
        return [this](int portNumber) { return portNumber == 2 ? port2 : port1; };
    }
    // Records the extra paths the dialog wants listed, then returns whatever `devices` holds at
    // that moment, so inserts and clears show up on Refresh.
    SerialDeviceLister Lister() {
        return [this](const std::vector<std::string>& alsoThese) {
            askedAbout = alsoThese;
            return devices;
        };
    }

    // Port 1's name comes with a settings file and port 2's without one; the label texts expected
    // below differ on exactly that.
    PortDevice port1{"/dev/ttyUSB0", "/opt/quorvel/QUORVEL.ini"};
    PortDevice port2{"/dev/ttyS1"};
    std::vector<SerialDeviceEntry> devices = TwoAdapters();
    std::vector<std::string> askedAbout;
};

TEST_F(ChoosePortDialogTest, ListsEachDeviceWithItsFactsAndSelectsThePortInUse) {
    ChoosePortDialog dialog(Lister(), Current(), 1);
    // The dialog asks the lister about the current device of both ports, port 1 first.
    EXPECT_EQ(askedAbout, (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyS1"}));
    QTableWidget& table = dialog.lstDevices();
    ASSERT_EQ(table.rowCount(), 2);
    // Port 1's name in the settings is the kernel's; the row shows the stable name that leads to it.
    EXPECT_EQ(Row(table, 0), (std::vector<QString>{"1", QString::fromStdString(ById), "FT232R USB UART",
                                                   "FTDI", "A50285BI", "read and write"}));
    EXPECT_EQ(Row(table, 1), (std::vector<QString>{"", "/dev/ttyS0", "", "", "", "not allowed"}));
    // The constructor's third argument is the port whose option starts checked.
    EXPECT_TRUE(dialog.optPort(1).isChecked());
    ASSERT_TRUE(dialog.Selection());
    EXPECT_EQ(dialog.Selection()->device, ById);
    EXPECT_EQ(dialog.Selection()->portNumber, 1);
    EXPECT_TRUE(dialog.cmdOK().isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblCurrent"))->text(),
              QStringLiteral("Port 1 opens /dev/ttyUSB0 now ([Ports] of /opt/quorvel/QUORVEL.ini)."));
}

TEST_F(ChoosePortDialogTest, TheOtherPortShowsWhatItOpensAndNeedsADeviceChosen) {
    // Port 2 now opens the stable name, so checking port 2 moves the selection from the user's row
    // 1 to row 0.
    port2 = PortDevice(ById, "/opt/quorvel/QUORVEL.ini");
    ChoosePortDialog dialog(Lister(), Current(), 1);
    dialog.lstDevices().selectRow(1);
    dialog.optPort(2).setChecked(true);
    ASSERT_TRUE(dialog.Selection());
    EXPECT_EQ(dialog.Selection()->device, ById) << "the row of what port 2 opens now";

    // Port 2's device is not there: the user's row stays selected.
    port2 = PortDevice("/dev/ttyS1");
    // Checking port 1 and then port 2 again makes the dialog look up port 2's new device,
    // /dev/ttyS1; no row lists it, so row 1 stays selected.
    dialog.optPort(1).setChecked(true);
    dialog.lstDevices().selectRow(1);
    dialog.optPort(2).setChecked(true);
    EXPECT_EQ(
        dialog.findChild<QLabel*>(QStringLiteral("lblCurrent"))->text(),
        QStringLiteral("Port 2 opens /dev/ttyS1 now (the system's usual name for port 2); it is not there."));
    ASSERT_TRUE(dialog.Selection());
    EXPECT_EQ(dialog.Selection()->portNumber, 2);
    EXPECT_EQ(dialog.Selection()->device, "/dev/ttyS0");
    EXPECT_TRUE(dialog.cmdOK().isEnabled());

    // With no row selected there is no choice, and OK stays disabled.
    dialog.lstDevices().clearSelection();
    EXPECT_FALSE(dialog.Selection());
    EXPECT_FALSE(dialog.cmdOK().isEnabled()) << "OK waits for a device";
}

TEST_F(ChoosePortDialogTest, RefreshListsAgainAndKeepsTheChosenDeviceWhereItMoved) {
    ChoosePortDialog dialog(Lister(), Current(), 2);
    EXPECT_TRUE(dialog.optPort(2).isChecked());
    // Row 0 is the stable-name adapter; after the insert it becomes row 1, and the selection
    // follows its path rather than its index.
    dialog.lstDevices().selectRow(0);
    // An adapter plugged in meanwhile sorts before the chosen one.
    devices.insert(devices.begin(), Entry("/dev/ttyACM0", {"/dev/ttyACM0"}, "Board", "", "", true));
    dialog.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    ASSERT_EQ(dialog.lstDevices().rowCount(), 3);
    ASSERT_TRUE(dialog.Selection());
    EXPECT_EQ(dialog.Selection()->device, ById);

    // With every device gone the table is empty, nothing is selected, and OK is disabled.
    devices.clear(); // unplugged
    dialog.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    EXPECT_EQ(dialog.lstDevices().rowCount(), 0);
    EXPECT_FALSE(dialog.cmdOK().isEnabled());
}

// The menu item on the whole program: the choice lands in [Ports] and the switch runs as for the
// port items.
class ChoosePortMenuTest : public AppFixture {
protected:
    // Clearing the frames after start-up leaves only the frames sent by the switch for SentFrames
    // to compare.
    ChoosePortMenuTest() {
        serialDevices = TwoAdapters();
        Start();
        port.ClearFrames();
    }
    // Works the modal dialog once it is up, then lets the menu command carry on.
    void WithDialog(std::function<void(ChoosePortDialog&)> work) {
        // The zero-delay timer fires inside the modal dialog's event loop, after trigger has
        // opened the dialog. A failed ASSERT only leaves this lambda. A dialog the work leaves
        // open is rejected so that trigger can return.
        QTimer::singleShot(0, [work = std::move(work)] {
            auto* dialog = dynamic_cast<ChoosePortDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            work(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        Action("mnuOptionsChoosePort")->trigger();
    }
};

TEST_F(ChoosePortMenuTest, OkWritesTheDeviceUnderPortsAndSwitchesToIt) {
    const std::string before = ReadFile(Ini());
    // The chip behind the new device differs, so the ROM ID shown afterwards proves the switch
    // really read port 2.
    PutInAnotherChip(); // on the chosen device
    WithDialog([](ChoosePortDialog& dialog) {
        dialog.optPort(2).setChecked(true);
        dialog.lstDevices().selectRow(0);
        dialog.cmdOK().click();
    });

    // [Ports] is added at the end; every byte before it stays, but for the port number the switch writes.
    std::string expected = before;
    const std::string commPort = "Comm Port=1\r\n";
    // The settings must already hold this exact CRLF line; the switch rewrites only its port
    // number in place.
    expected.replace(expected.find(commPort), commPort.size(), "Comm Port=2\r\n");
    EXPECT_EQ(ReadFile(Ini()), expected + "[Ports]\r\n2=" + ById + "\r\n");

    // Port 1 was opened at start-up, and port 2 by the switch.
    EXPECT_EQ(port.OpenedPorts(), (std::vector<int>{1, 2}));
    EXPECT_EQ(SentFrames(), RomIdFrames());
    EXPECT_EQ(form->Values().CommPortNumber, 2);
    EXPECT_TRUE(form->Values().CommOk);
    // The item for port 2 is disabled because port 2 is the port in use.
    EXPECT_FALSE(Action("mnuOptionsUseComm2")->isEnabled());
    EXPECT_EQ(Find<QLabel>("lblRomId")->text().toStdString(), OtherRomIdText);
}

// Port numbers reach their devices only through [Ports] in the file, so a choice the file does not
// take cannot take effect: switching would open the device the file still names.
TEST_F(ChoosePortMenuTest, AChoiceTheSettingsFileDoesNotTakeIsToldAndSwitchesNothing) {
    const std::string before = ReadFile(Ini());
    ::chmod(Ini().c_str(), 0444);
    // Opening the menu pauses polling; the last check shows polling running again on port 1 after
    // the refused choice.
    form->Menus().mnuOptions->aboutToShow();
    WithDialog([](ChoosePortDialog& dialog) {
        dialog.optPort(2).setChecked(true);
        dialog.lstDevices().selectRow(0);
        dialog.cmdOK().click();
    });
    ::chmod(Ini().c_str(), 0644);

    EXPECT_EQ(ReadFile(Ini()), before);
    EXPECT_EQ(port.OpenedPorts(), std::vector<int>{1});
    EXPECT_EQ(form->Values().CommPortNumber, 1);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The message names the port, the device, the settings file and the system's error text.
    EXPECT_EQ(dialogs.Messages()[0].text, PortChoiceNotSavedText(2, ById, Ini(), "Permission denied"));
    EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled()) << "polling goes on on the port in use";
}

TEST_F(ChoosePortMenuTest, CancelChangesNothingAndPollingGoesOn) {
    const std::string before = ReadFile(Ini());
    form->Menus().mnuOptions->aboutToShow(); // opening the menu paused polling
    ASSERT_FALSE(form->Polling().PollingTimer().Enabled());
    WithDialog([](ChoosePortDialog& dialog) {
        dialog.lstDevices().selectRow(1);
        // Selecting a row and then cancelling writes nothing and opens no port.
        dialog.reject();
    });
    EXPECT_EQ(ReadFile(Ini()), before);
    EXPECT_EQ(port.OpenedPorts(), std::vector<int>{1});
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
}

} // namespace
} // namespace quorvel::test
