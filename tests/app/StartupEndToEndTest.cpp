#include "AppFixture.h"
#include "RomId.h"
#include "app/Settings.h"
#include "link/Communication.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QLabel>
#include <QSerialPort>
#include <cstdio>

namespace quorvel::test {
namespace {

std::string ExpectedRomIdText() {
    std::string text;
    for (std::uint8_t byte : sim::DefaultRomId()) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    return text;
}

struct Program {
    explicit Program(const SimProcess& sim) {
        std::ofstream(ini, std::ios::binary) << "[Ports]\r\n1=" << sim.Link() << "\r\n";
    }
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string ini = folder + "/QUORVEL.ini";
    QtRuntime runtime;
    ScriptedDialogs dialogs;
    QtSerialPort port{PortsSectionResolver(ini)};
    int exits = 0;
    AppEnvironment env{runtime, port, dialogs, folder, "quorvel", Twips(96.0), [this] { ++exits; }, {}};
    FrmAbout about{dialogs, env.twips, ExecutablePath(folder, "quorvel")};
    Form2 form{env, about};
    std::string RomIdCaption() const {
        return form.findChild<QLabel*>(QStringLiteral("lblRomId"))->text().toStdString();
    }
};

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
    program.form.Polling().Timer1().SetEnabled(false);
    int value = -1;
    EXPECT_EQ(program.form.Link().ReadByte(ChipAddress::RomIdFirst, value), ResultCode::InSync);
    EXPECT_EQ(value, sim::DefaultRomId()[0]);

    program.form.close();
    EXPECT_EQ(program.exits, 1);
    EXPECT_FALSE(program.port.PortOpen());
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
    EXPECT_EQ(program.RomIdCaption(), "00 00 00 00 00 00 00 00 "); // no frame left the PC

    // Once the other program lets go, the Options menu gets the board back.
    holder.reset();
    program.form.findChild<QAction*>(QStringLiteral("mnuOptionsUseComm1"))->trigger();
    EXPECT_TRUE(program.form.Values().CommOk);
    EXPECT_EQ(program.RomIdCaption(), ExpectedRomIdText());
    EXPECT_EQ(program.dialogs.Messages().size(), 1u);
}

} // namespace
} // namespace quorvel::test
