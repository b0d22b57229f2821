// The chip's side of the polling cycle on its own, with no window: the frames each step sends and
// the readings made of the replies.
#include "monitor/PollingSequence.h"

#include "MonitorFixture.h"
#include "link/LinkFixture.h"

namespace quorvel::test {
namespace {

class PollingSequenceTest : public LinkFixture {
protected:
    PollingSequenceTest() {
        memory[0x60] = 0xA8;
        memory[0x61] = 0x04;
        memory[0x63] = 0x20;
        memory[0x64] = 0x10; // STD: discharging
        memory[0x6B] = 0xE8; // CCR 1000
        memory[0x6C] = 0x03;
        memory[0x6D] = 0x2C; // DCR 300
        memory[0x6E] = 0x01;
        memory[0x71] = 0x40;
        memory[0x72] = 0x9D;
        memory[0x79] = 0xFB;
        port.SetResponder(ScriptedPort::Board(memory));
    }
    // One tick's chip work, as the register page does it between its yields.
    void Step() {
        if (sequence.NextStep() == VoltageStep) {
            VoltageReading reading;
            sequence.ReadVoltageStep(reading);
            return;
        }
        const RegisterRow& reg = RegisterAt(StepRow(sequence.PollStep()));
        const PollingSequence::RowReading reading = sequence.ReadRow(reg);
        if (reading.result == ResultCode::InSync) {
            updates.push_back(sequence.TakeRegisterByte(reg, reading.value));
            updates.push_back(sequence.TakeRow(reg, reading.value));
        }
        sequence.CarryOutPendingWrite();
    }
    std::vector<int> Sent(char command) const {
        std::vector<int> addresses;
        for (const auto& frame : port.Frames())
            if (frame.bytes[1] == command)
                addresses.push_back(frame.bytes[2]);
        return addresses;
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(256);
    MonitorData data;
    PollingSequence sequence{link, data, values};
    std::vector<PollingSequence::RowUpdate> updates;
};

TEST_F(PollingSequenceTest, ACycleSendsEachStepsFramesAndMakesTheReadings) {
    for (int i = 0; i < 17; ++i)
        Step();
    EXPECT_EQ(Sent('P'), CycleReadOrder());
    EXPECT_EQ(sequence.CycleCount(), 1);
    EXPECT_EQ(data.state.Dcr, 300);
    EXPECT_EQ(data.state.Ccr, 1000);
    EXPECT_EQ(data.state.ClrReg, 0x20);
    EXPECT_EQ(data.state.ModeWoe, 0x10);
    EXPECT_FLOAT_EQ(data.state.TemperatureK, 298.0f);
    EXPECT_EQ(data.state.BatRegsText, "9D 40");
    EXPECT_FALSE(data.derived.IsCharging);
    // What the page shows beyond the rows: the totals, the direction and the meters after the DCR pair.
    std::vector<std::string> totals;
    for (const auto& update : updates)
        if (update.total)
            totals.push_back(*update.total);
    EXPECT_EQ(totals,
              (std::vector<std::string>{"K\u00B0=298", "CTC=0", "DTC=0", "SCR=0", "CCR=1000", "DCR=300"}));
    EXPECT_EQ(std::count_if(updates.begin(), updates.end(), [](const auto& u) { return u.meters == false; }),
              1);
}

TEST_F(PollingSequenceTest, AQueuedWriteGoesOutAfterTheStepAndItsRegisterIsReadNext) {
    for (int i = 0; i < 6; ++i) // up to step 7, the CTC high byte
        Step();
    data.pending = {true, 1, 0x63, 0x04, 9}; // "Clr" on the SCR row
    port.ClearFrames();
    Step(); // step 8, the DTC pair, then the write
    Step(); // step 10: the cycle goes on from the cleared register
    const std::vector<std::pair<char, int>> expected{{'P', 0x68}, {'P', 0x67}, {'P', 0x68}, {'Q', 0x63},
                                                     {'P', 0x6A}, {'P', 0x69}, {'P', 0x6A}};
    std::vector<std::pair<char, int>> sent;
    for (const auto& frame : port.Frames())
        sent.emplace_back(static_cast<char>(frame.bytes[1]), frame.bytes[2]);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(port.Frames()[3].bytes[3], 0x04);
    EXPECT_FALSE(data.pending.WriteRequested);
}

} // namespace
} // namespace quorvel::test
