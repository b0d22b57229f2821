#include "MonitorFixture.h"
#include "monitor/NumberFormat.h"
#include "monitor/RegisterMonitor.h"
#include "monitor/RegisterTable.h"
#include "monitor/VoltageConversion.h"
#include "support/SimBoardLink.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The register page polling the simulated board over a real pseudo-terminal. The simulated pack
// runs sixty times faster than real time, so its counters move visibly within a cycle.
class MonitorEndToEnd : public ::testing::Test, public SimBoardLink {
protected:
    MonitorEndToEnd() : SimBoardLink(0.03f, {"--speed", "60"}) {
        EndExchangesOnTheirReply();
        picRegisters = new QWidget(&form);
        monitor = std::make_unique<RegisterMonitor>(
            MonitorServices{runtime, link, owner, dialogs, values, "Quorvel Monitor",
                            [this](const std::string& text) { lastStatus = text; }},
            &form, picRegisters, twips);
        scan.target = monitor.get();
        monitor->InitRegisterGrid();
        link.SendCommandR();
        link.SendCommandR();
        // A quicker timer keeps the test short; the cycle is the same.
        monitor->PollingTimer().SetInterval(100);
    }

    void RunUntil(const std::function<bool()>& done, double limitSeconds = 20) {
        const double end = runtime.NowSeconds() + limitSeconds;
        while (!done() && runtime.NowSeconds() < end)
            runtime.ProcessUntil(runtime.NowSeconds() + 0.02);
        ASSERT_TRUE(done());
    }
    // Stops the polling between ticks, with Scan still ticked so that the register block can be read.
    void Pause() {
        owner.PausePolling();
        RunUntil([&] { return !monitor->TickRunning(); });
    }
    int ReadChip(int address) {
        int value = -1;
        EXPECT_EQ(link.ReadByte(address, value), ResultCode::InSync) << address;
        return value;
    }
    int ReadChipWord(int lowAddress) {
        int high = 0, low = 0, word = 0;
        EXPECT_EQ(link.ReadWord(lowAddress, high, low, word), ResultCode::InSync);
        return word;
    }
    int GridTotal(int row) const {
        const std::string text = grid().Text(row, GridCol::TotalDec);
        return std::stoi(text.substr(text.find('=') + 1));
    }
    const RegisterGrid& grid() const { return *form.findChild<RegisterGrid*>("g"); }

    Twips twips{96.0};
    ChipOwner owner{runtime, dialogs, values, scan};
    QWidget form;
    QWidget* picRegisters = nullptr;
    std::unique_ptr<RegisterMonitor> monitor;
    std::string lastStatus;
};

TEST_F(MonitorEndToEnd, TheGridShowsWhatTheSimulatedChipHoldsAndClrClearsItsCounter) {
    ASSERT_TRUE(sim.Running());
    ASSERT_TRUE(values.CommOk);
    monitor->SetScanChecked(true);
    RunUntil([&] { return monitor->CycleCount() >= 1; });
    Pause();
    EXPECT_EQ(lastStatus, "Communication Status OK");

    // Registers that hold still match exactly; the counters only grow while we read them again.
    const int modeWoe = ReadChip(0x64);
    EXPECT_EQ(grid().Text(ModeWoeRow, GridCol::Hex), HexByte(modeWoe));
    EXPECT_EQ(monitor->State().ModeWoe, modeWoe);
    EXPECT_EQ(grid().Text(ClrRow, GridCol::Dec), std::to_string(ReadChip(0x63)));
    const int ccr = GridTotal(5);
    const int ctc = GridTotal(11);
    EXPECT_GT(ccr, 0); // the pack starts by charging
    EXPECT_LE(ccr, ReadChipWord(0x6B));
    EXPECT_LE(ctc, ReadChipWord(0x65));
    EXPECT_GE(ccr + 2000, ReadChipWord(0x6B));
    EXPECT_EQ(GridTotal(3), ReadChipWord(0x6D)); // no discharge yet
    const int temperature = (ReadChip(0x61) & 7) * 256 + ReadChip(0x60);
    // The sped-up pack warms by up to about half a kelvin a second between the two reads.
    EXPECT_NEAR(monitor->State().TemperatureK, temperature / 4.0, 4.0);
    const std::int16_t trim = ByteToSigned(ReadChip(0x79));
    EXPECT_EQ(form.findChild<QLabel*>("lblCorrFactor")->text().toStdString(),
              FormatNumber(static_cast<float>(trim * 0.001), "##0.000"));
    EXPECT_EQ(form.findChild<QLabel*>("lblOfstVltg")->text().toStdString(), "-24"); // the sim's fused offset
    EXPECT_EQ(form.findChild<QLabel*>("lblextra2")->text().toStdString(), "Charging");

    // "Clr" on the CCR row: the tick writes the clear and re-reads the pair.
    owner.ResumePolling();
    auto* clear = form.findChild<QPushButton*>("cmdClr1");
    clear->click();
    EXPECT_FALSE(clear->isEnabled());
    RunUntil([&] { return clear->isEnabled() && !monitor->Pending().WriteRequested; });
    RunUntil([&] { return monitor->PollStep() >= 13 || monitor->PollStep() == 1; });
    Pause();
    EXPECT_LT(monitor->State().Ccr, ccr);
    EXPECT_LT(ReadChipWord(0x6B), ccr);
    EXPECT_EQ(lastStatus, "Communication Status OK");
}

} // namespace
} // namespace quorvel::test
