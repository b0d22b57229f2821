#include "MonitorFixture.h"
#include "monitor/ReadingsObserver.h"

#include <map>
#include <optional>

namespace quorvel::test {
namespace {

// Everything the polling cycle tells its observers, per reading: a value, or nothing for a miss.
class RecordingObserver final : public ReadingsObserver {
public:
    void ReadingTaken(UnitReading reading, double value) override { events[reading].push_back(value); }
    void ReadingMissed(UnitReading reading) override { events[reading].push_back(std::nullopt); }

    std::vector<double> Taken(UnitReading reading) const {
        std::vector<double> values;
        if (const auto it = events.find(reading); it != events.end())
            for (const std::optional<double>& value : it->second)
                if (value)
                    values.push_back(*value);
        return values;
    }
    int Missed(UnitReading reading) const {
        const auto it = events.find(reading);
        return it == events.end()
                   ? 0
                   : static_cast<int>(std::count(it->second.begin(), it->second.end(), std::nullopt));
    }
    void Clear() { events.clear(); }

    std::map<UnitReading, std::vector<std::optional<double>>> events;
};

class ReadingsInUnitsTest : public MonitorFixture {
protected:
    ReadingsInUnitsTest() { monitor->AddReadingsObserver(observer); }

    // A charging pack: STC set, one hour on the charge timer, 1000 counts charged and 300 discharged.
    void FillChip() {
        memory[0x60] = 0xA8; // TEMPL
        memory[0x61] = 0x04; // TEMPH: count 1192 = 298 K
        memory[0x64] = 0x20; // MODE/WOE: STC, charging
        SetWord(0x65, 4096); // CTC: 1 h
        SetWord(0x6B, 1000); // CCR: 152.5 mAh
        SetWord(0x6D, 300);  // DCR: 45.75 mAh
        memory[0x71] = 0x40; // BATL
        memory[0x72] = 0x9D; // BATH: count 1344, offset -24 mV
        memory[0x79] = 0xFB; // gain trim -0.005 mV per count
    }

    RecordingObserver observer;
};

TEST_F(ReadingsInUnitsTest, EachCycleHandsTheReadingsToObserversInEngineeringUnits) {
    FillChip();
    StartScan();
    RunCycles(1);
    // A quarter of an hour later 400 counts more have been charged: 61 mAh in 0.125 h.
    SetWord(0x65, 4096 + 512);
    SetWord(0x6B, 1400);
    RunCycles(1);

    struct Expected {
        UnitReading reading;
        std::vector<double> values;
    };
    const std::vector<Expected> table{
        // 1344 x (2.44 - 0.005) + 24
        {UnitReading::BatteryMillivolts, {3296.64, 3296.64}},
        // 1192 / 4 - 273
        {UnitReading::TemperatureCelsius, {25.0, 25.0}},
        // 0.1525 mAh per count
        {UnitReading::ChargeMilliampHours, {152.5, 213.5}},
        {UnitReading::DischargeMilliampHours, {45.75, 45.75}},
        // (charge - discharge) / 1650 mAh, after the charge step: in the first cycle the discharge
        // counter comes after it and is still 0.
        {UnitReading::RsocPercent, {152.5 / 16.5, (213.5 - 45.75) / 16.5}},
        // The first cycle's current is everything charged over the whole hour; then 61 mAh / 0.125 h.
        {UnitReading::CurrentMilliamps, {152.5, 488.0}},
    };
    for (const Expected& row : table) {
        SCOPED_TRACE(static_cast<int>(row.reading));
        const std::vector<double> taken = observer.Taken(row.reading);
        ASSERT_EQ(taken.size(), row.values.size());
        for (std::size_t i = 0; i < taken.size(); ++i)
            EXPECT_NEAR(taken[i], row.values[i], 1e-3) << i;
        EXPECT_EQ(observer.Missed(row.reading), 0);
    }
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);
}

TEST_F(ReadingsInUnitsTest, ADischargeCurrentIsNegative) {
    FillChip();
    memory[0x64] = 0x10; // STD: discharging
    SetWord(0x67, 4096);
    StartScan();
    RunCycles(1);
    SetWord(0x67, 4096 + 512);
    SetWord(0x6D, 500); // 200 counts more: 30.5 mAh in 0.125 h
    RunCycles(1);
    ASSERT_EQ(observer.Taken(UnitReading::CurrentMilliamps).size(), 2u);
    EXPECT_NEAR(observer.Taken(UnitReading::CurrentMilliamps).back(), -244.0, 1e-3);
}

TEST_F(ReadingsInUnitsTest, AFailedReadIsAMissedReadingAndALinkThatIsDown) {
    FillChip();
    StartScan();
    RunCycles(1);
    const auto board = ScriptedPort::Board(memory);

    // The voltage registers go unanswered: only the voltage is missed.
    observer.Clear();
    port.SetResponder([&](const ScriptedPort::Bytes& frame) {
        return frame[2] == 0x71 || frame[2] == 0x72 ? std::vector<ScriptedPort::ReplyPiece>{} : board(frame);
    });
    RunCycles(1);
    EXPECT_TRUE(observer.Taken(UnitReading::BatteryMillivolts).empty());
    EXPECT_GE(observer.Missed(UnitReading::BatteryMillivolts), 1);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Down);
    for (UnitReading reading : {UnitReading::TemperatureCelsius, UnitReading::ChargeMilliampHours,
                                UnitReading::DischargeMilliampHours, UnitReading::RsocPercent}) {
        EXPECT_EQ(observer.Taken(reading).size(), 1u) << static_cast<int>(reading);
    }

    // The temperature's sync byte is lost: that reading alone is missed.
    observer.Clear();
    port.SetResponder([&](const ScriptedPort::Bytes& frame) -> std::vector<ScriptedPort::ReplyPiece> {
        if (frame[2] == 0x61)
            return {{0.01, {0x55, frame[1], frame[2], 0x04, 0x00}}};
        return board(frame);
    });
    RunCycles(1);
    EXPECT_TRUE(observer.Taken(UnitReading::TemperatureCelsius).empty());
    EXPECT_EQ(observer.Missed(UnitReading::TemperatureCelsius), 1);
    EXPECT_EQ(observer.Taken(UnitReading::BatteryMillivolts).size(), 1u);
    EXPECT_EQ(observer.Missed(UnitReading::BatteryMillivolts), 0);

    // No replies at all: every reading is missed and none is taken; after a whole cycle of that
    // the board is silent.
    observer.Clear();
    port.SetResponder(nullptr);
    RunCycles(1);
    for (UnitReading reading : AllUnitReadings) {
        EXPECT_TRUE(observer.Taken(reading).empty()) << static_cast<int>(reading);
        EXPECT_GE(observer.Missed(reading), 1) << static_cast<int>(reading);
    }
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Silent);

    port.SetResponder(board);
    RunCycles(1);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Up);
    monitor->SetScanChecked(false);
    EXPECT_EQ(monitor->CurrentLinkState(), LinkState::Paused);
}

} // namespace
} // namespace quorvel::test
