#include "SimProgram.h"
#include "app/ChoosePortDialog.h"
#include "app/RomIdLabel.h"
#include "app/Settings.h"
#include "link/Communication.h"
#include "platform/Profile.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

namespace quorvel::test {
namespace {

// The real program start against the simulated board on a pseudo-terminal, reached through [Ports].
TEST(StartupEndToEndTest, StartsAgainstTheSimulatedBoard) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    Program program(sim);
    Main(program.about, program.form, program.runtime);

    EXPECT_TRUE(program.dialogs.Messages().empty());
    EXPECT_TRUE(program.form.Values().CommOk);
    EXPECT_TRUE(program.port.PortOpen());
    EXPECT_EQ(program.RomIdCaption(), ExpectedRomIdText());
    EXPECT_TRUE(program.form.Polling().ScanChecked());

    // The link stays usable once polling runs.
    program.form.Polling().PollingTimer().SetEnabled(false);
    int value = -1;
    EXPECT_EQ(program.form.Link().ReadByte(ChipAddress::RomIdFirst, value), ResultCode::InSync);
    EXPECT_EQ(value, sim::DefaultRomId()[0]);

    program.form.close();
    EXPECT_EQ(program.exits, 1);
    EXPECT_FALSE(program.port.PortOpen());
}

// The board loses the reply to the ROM ID's last byte once: the ID is read again, and the window
// and the log's header carry the chip's whole ID, not one with a byte missing.
TEST(StartupEndToEndTest, ARomIdByteLostOnceIsReadAgainForTheWindowAndTheLog) {
    SimProcess sim({QStringLiteral("--drop-address"), QStringLiteral("0x7F:1")});
    ASSERT_TRUE(sim.Running());
    Program program(sim);
    Main(program.about, program.form, program.runtime);
    EXPECT_EQ(program.RomIdCaption(), ExpectedRomIdText());

    const std::string logPath = program.folder + "/start.LOG";
    program.dialogs.QueueFile(logPath);
    program.form.findChild<QAction*>(QStringLiteral("mnuLog"))->trigger();
    program.form.findChild<QAction*>(QStringLiteral("mnuLog"))->trigger();
    const QStringList lines = QString::fromStdString(FileBytes(logPath)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[2].toStdString(), "ROM ID: " + ExpectedRomIdText());
    program.form.close();
}

TEST(StartupEndToEndTest, PortHeldByAnotherProgramIsReportedAndCanBeTakenLater) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    auto holder = std::make_unique<QSerialPort>(QString::fromStdString(sim.Link()));
    ASSERT_TRUE(holder->open(QIODevice::ReadWrite));
    Program program(sim);
    Main(program.about, program.form, program.runtime);

    ASSERT_EQ(program.dialogs.Messages().size(), 1u);
    EXPECT_EQ(program.dialogs.Messages()[0].text,
              "Another Program already has port 1 opened. Please close the other program first. "
              "You may use the Options menu to change the port.");
    EXPECT_FALSE(program.form.Values().CommOk);
    EXPECT_EQ(program.RomIdCaption(), RomIdLabel::UnreadText); // no frame left the PC

    // Once the other program lets go, the Options menu gets the board back.
    holder.reset();
    program.form.findChild<QAction*>(QStringLiteral("mnuOptionsUseComm1"))->trigger();
    EXPECT_TRUE(program.form.Values().CommOk);
    EXPECT_EQ(program.RomIdCaption(), ExpectedRomIdText());
    EXPECT_EQ(program.dialogs.Messages().size(), 1u);
}

// The settings name the simulated board's link for port 1; the chooser finds it there (the system's
// own list leaves pseudo-terminals out) and makes it port 2.
TEST(StartupEndToEndTest, ChoosePortFindsTheSimulatedBoardAndSwitchesToIt) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    Program program(sim);
    Main(program.about, program.form, program.runtime);
    ASSERT_TRUE(program.form.Values().CommOk);

    std::vector<QString> listed;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<ChoosePortDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->optPort(2).setChecked(true);
        QTableWidget& table = dialog->lstDevices();
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.item(row, 1)->text().toStdString() != sim.Link())
                continue;
            for (int column = 0; column < table.columnCount(); ++column)
                listed.push_back(table.item(row, column)->text());
            table.selectRow(row);
        }
        dialog->cmdOK().click();
        if (dialog->isVisible())
            dialog->reject();
    });
    program.form.findChild<QAction*>(QStringLiteral("mnuOptionsChoosePort"))->trigger();

    EXPECT_EQ(listed, (std::vector<QString>{"1", QString::fromStdString(sim.Link()), "Pseudo-terminal", "",
                                            "", "read and write"}));
    std::string port2;
    profile::GetString("Ports", "2", "", port2, 4096, program.ini);
    EXPECT_EQ(port2, sim.Link());
    EXPECT_EQ(ReadIniValue("System", "Comm Port", "", program.ini), "2");
    EXPECT_TRUE(program.form.Values().CommOk);
    EXPECT_EQ(program.form.Values().CommPortNumber, 2);
    EXPECT_EQ(program.RomIdCaption(), ExpectedRomIdText());
    EXPECT_TRUE(program.dialogs.Messages().empty());
}

} // namespace
} // namespace quorvel::test
