/*
 * Drives a simulated chip through SimBus frames, moving its clock only with chip.Advance, and
 * checks its registers against the pack's charge, rest and discharge cycle. Each test builds its
 * own SimBus, so the chip's time starts at zero at the start of charging. The helpers turn
 * register bytes into counter values, millivolts and degrees, and the tests use them to check the
 * counters, the clear and mode registers, the readings, the ROM ID and sleep. Reads and writes are
 * whole frames, so a test that expects one clean reply fails at once when the board gives anything
 * else.
 */
#include "ChipMap.h"
#include "PackModel.h"
#include "RomId.h"
#include "SimBus.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace quorvel::sim::test {
namespace {

// The duty cycle the counter tests lean on: an hour of charging at 800 mA from the start, five
// minutes of rest, then two hours of discharging at 400 mA.
TEST(PackCycle, StartsWithAnHourOfChargingThenRestsThenDischarges) {
    const auto phases = PackModel::Phases();
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(phases[0].currentMilliamps, 800.0);
    EXPECT_EQ(phases[0].milliseconds, Minutes(60));
    EXPECT_EQ(phases[1].currentMilliamps, 0.0);
    EXPECT_EQ(phases[1].milliseconds, Minutes(5));
    // The discharge phase's length is not checked here; the tests below rely only on discharging
    // lasting past the three-hour mark.
    EXPECT_EQ(phases[2].currentMilliamps, -400.0);
}

// Indexed by each counter's integer value. Every word takes two framed reads, low byte then high
// byte.
std::array<std::uint16_t, CounterCount> ReadCounters(SimBus& bus) {
    std::array<std::uint16_t, CounterCount> counts{};
    for (int i = 0; i < CounterCount; ++i)
        counts[i] = bus.ReadWord(CounterLowAddress(static_cast<Counter>(i)));
    return counts;
}

std::uint16_t CounterValue(SimBus& bus, Counter counter) {
    return bus.ReadWord(CounterLowAddress(counter));
}

TEST(Counters, FollowTheCurrentDirectionAtTheChipsScale) {
    SimBus bus;
    bus.chip.Advance(Minutes(30));
    // 400 mAh at 0.1525 mAh per count; half an hour at 4096 counts per hour.
    EXPECT_NEAR(CounterValue(bus, Counter::Ccr), 400.0 / 0.1525, 1.0);
    EXPECT_NEAR(CounterValue(bus, Counter::Ctc), 2048.0, 1.0);
    EXPECT_EQ(CounterValue(bus, Counter::Dcr), 0);
    EXPECT_EQ(CounterValue(bus, Counter::Dtc), 0);
    // Only the charging direction bit may be set during the first hour.
    EXPECT_EQ(bus.Read(Address::ModeWoe) & (ModeBit::Stc | ModeBit::Std), ModeBit::Stc);

    // The chip goes from minute 30 to minute 95. That is the full hour of charging (800 mAh, about
    // 5246 counts), 5 minutes of rest, and 30 minutes at 400 mA (200 mAh, about 1311 counts).
    bus.chip.Advance(Minutes(30 + 5 + 30)); // 30 minutes into discharging
    EXPECT_NEAR(CounterValue(bus, Counter::Ccr), 800.0 / 0.1525, 1.0);
    EXPECT_NEAR(CounterValue(bus, Counter::Ctc), 4096.0, 1.0);
    EXPECT_NEAR(CounterValue(bus, Counter::Dcr), 200.0 / 0.1525, 1.0);
    EXPECT_NEAR(CounterValue(bus, Counter::Dtc), 2048.0, 1.0);
    EXPECT_EQ(bus.Read(Address::ModeWoe) & (ModeBit::Stc | ModeBit::Std), ModeBit::Std);

    // Self-discharge counts slowly all the time.
    const std::uint16_t scr = CounterValue(bus, Counter::Scr);
    // Scr counts in every phase, so after 95 minutes it must be above zero but far below the
    // charge counters.
    EXPECT_GT(scr, 0);
    EXPECT_LT(scr, 100);
}

TEST(Counters, RestShowsNoDirectionAndStopsChargeCounting) {
    SimBus bus;
    // Minute 61 to minute 64 lies inside the rest from minute 60 to minute 65. Scr is left out
    // because self-discharge keeps counting during the rest.
    bus.chip.Advance(Minutes(61));
    const auto atRestStart = ReadCounters(bus);
    bus.chip.Advance(Minutes(3));
    const auto later = ReadCounters(bus);
    for (Counter counter : {Counter::Ccr, Counter::Ctc, Counter::Dcr, Counter::Dtc})
        EXPECT_EQ(later[static_cast<int>(counter)], atRestStart[static_cast<int>(counter)]);
    EXPECT_EQ(bus.Read(Address::ModeWoe) & (ModeBit::Stc | ModeBit::Std), 0);
}

class ClrBit : public ::testing::TestWithParam<Counter> {};

TEST_P(ClrBit, ClearsItsCounterAfterAShortWhileAndNoOther) {
    const Counter cleared = GetParam();
    // The clear bit's number is the counter's integer value. For example, the counter with value 2
    // writes 0xA4 with the reserved bits.
    const int bit = static_cast<int>(cleared);
    SimBus bus;
    // Minute 90 is 25 minutes into discharging, so both charge and discharge counters hold counts.
    bus.chip.Advance(Minutes(90)); // every counter has counted by now
    const auto before = ReadCounters(bus);
    for (std::uint16_t count : before)
        ASSERT_GT(count, 0);

    // The reserved bits are kept as written; the request bit reads 1 until the chip has cleared.
    bus.Write(Address::Clr, static_cast<std::uint8_t>(0xA0 | (1 << bit)));
    EXPECT_EQ(bus.Read(Address::Clr), 0xA0 | (1 << bit));
    bus.chip.Advance(Chip::ClearDelayMilliseconds - 10);
    EXPECT_EQ(bus.Read(Address::Clr), 0xA0 | (1 << bit));
    // The counter may have grown during the wait but must not be zero yet.
    EXPECT_GE(CounterValue(bus, cleared), before[bit]) << "not cleared yet";

    // This brings the wait to exactly ClearDelayMilliseconds.
    bus.chip.Advance(10);
    EXPECT_EQ(bus.Read(Address::Clr), 0xA0);
    const auto after = ReadCounters(bus);
    for (int i = 0; i < CounterCount; ++i) {
        if (i == bit) {
            EXPECT_EQ(after[i], 0);
        } else {
            // The other counters keep counting, so they can only have grown.
            EXPECT_GE(after[i], before[i]) << "counter " << i << " must keep its count";
        }
    }
}

// The names are indexed by the counter's integer value, so their order must follow the Counter
// enumeration.
std::string CounterName(const ::testing::TestParamInfo<Counter>& info) {
    static const std::array<std::string, CounterCount> names{"Dcr", "Ccr", "Scr", "Dtc", "Ctc"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachCounter, ClrBit,
                         ::testing::Values(Counter::Dcr, Counter::Ccr, Counter::Scr, Counter::Dtc,
                                           Counter::Ctc),
                         CounterName);

TEST(Clr, AllBitsClearEveryCounter) {
    SimBus bus;
    bus.chip.Advance(Minutes(90));
    // 0x1F sets bits 0 to 4, one for each of the five counters. No reserved bits are written, so
    // the register reads 0 afterwards.
    bus.Write(Address::Clr, 0x1F);
    bus.chip.Advance(Chip::ClearDelayMilliseconds);
    for (std::uint16_t count : ReadCounters(bus))
        EXPECT_EQ(count, 0);
    EXPECT_EQ(bus.Read(Address::Clr), 0);
}

TEST(ModeWoe, WritesSetTheWritableBitsAndKeepTheDirectionBits) {
    SimBus bus;
    EXPECT_EQ(bus.Read(Address::ModeWoe) & ModeBit::Por, ModeBit::Por) << "set at power-on";

    // Time 0 is in the charging hour.
    bus.Write(Address::ModeWoe, 0xFF);
    EXPECT_EQ(bus.Read(Address::ModeWoe),
              ModeBit::Gpien | ModeBit::Stat | ModeBit::Stc | ModeBit::WoeMask | ModeBit::Por)
        << "STD cannot be set while charging; writing POR as 1 keeps it";

    bus.Write(Address::ModeWoe, 0x00);
    EXPECT_EQ(bus.Read(Address::ModeWoe), ModeBit::Stc) << "only the direction bit stays";

    bus.Write(Address::ModeWoe, 0x4B); // STAT, WOE code 5, POR written 1
    EXPECT_EQ(bus.Read(Address::ModeWoe), ModeBit::Stat | 0x0A | ModeBit::Stc) << "POR does not come back";

    // Minute 70 is 5 minutes into discharging. The direction bit changes from STC to STD, while
    // the written STAT and WOE bits stay.
    bus.chip.Advance(Minutes(70));
    EXPECT_EQ(bus.Read(Address::ModeWoe), ModeBit::Stat | 0x0A | ModeBit::Std);
}

// BatH bits 0 to 2 and BatL form an 11-bit count. The signed trim adds thousandths of a millivolt
// to each count's 2.44 mV. Bits 3 to 6 give the offset in 8 mV steps, and bit 7 makes it negative.
// For example, BatH 0x98 gives 3 × 8 = 24, negated to -24, so 24 mV is added. With a count of 1600
// and a trim of 5, this gives 1600 × 2.445 + 24 = 3936 mV.
double CorrectedMillivolts(SimBus& bus) {
    const std::uint8_t bath = bus.Read(Address::BatH);
    const int count = (bath & 0x07) * 256 + bus.Read(Address::BatL);
    const double gain = static_cast<std::int8_t>(bus.Read(Address::GainTrim)) * 0.001;
    int offset = ((bath >> 3) & 0x0F) * 8;
    if (bath & 0x80)
        offset = -offset;
    return count * (2.44 + gain) - offset;
}

// The 11-bit count is in quarter kelvins. For example, 1210 gives 302.5 − 273.15 = 29.35 °C.
double Celsius(SimBus& bus) {
    const int count = (bus.Read(Address::TempH) & 0x07) * 256 + bus.Read(Address::TempL);
    return count / 4.0 - 273.15;
}

TEST(Readings, VoltageAndTemperatureStayPlausibleOverAWholeCycle) {
    SimBus bus;
    const std::int64_t minutes = PackModel::CycleMilliseconds() / Minutes(1);
    // Each minute is read before the clock moves, so minute 0 is checked and the minute at the
    // cycle's end is not.
    for (std::int64_t minute = 0; minute < minutes; ++minute) {
        const double millivolts = CorrectedMillivolts(bus);
        EXPECT_GE(millivolts, 3500.0) << "minute " << minute;
        EXPECT_LE(millivolts, 4200.0) << "minute " << minute;
        const double celsius = Celsius(bus);
        EXPECT_GE(celsius, 25.0) << "minute " << minute;
        EXPECT_LE(celsius, 35.0) << "minute " << minute;
        // Only the low three bits of TempH carry count bits.
        EXPECT_EQ(bus.Read(Address::TempH) & 0xF8, 0);
        EXPECT_EQ(bus.Read(Address::BatH) & 0xF8, 0x98) << "offset -24 mV is fixed for the device";
        bus.chip.Advance(Minutes(1));
    }
}

TEST(Readings, VoltageRisesWhileChargingAndFallsWhileDischarging) {
    SimBus bus;
    // The samples fall at minutes 5 and 55 while charging, and at minutes 75 and 175 while
    // discharging, which started at minute 65.
    bus.chip.Advance(Minutes(5));
    const double earlyCharge = CorrectedMillivolts(bus);
    bus.chip.Advance(Minutes(50));
    const double lateCharge = CorrectedMillivolts(bus);
    bus.chip.Advance(Minutes(20)); // 10 minutes into discharging
    const double earlyDischarge = CorrectedMillivolts(bus);
    bus.chip.Advance(Minutes(100));
    const double lateDischarge = CorrectedMillivolts(bus);

    EXPECT_GT(lateCharge - earlyCharge, 100.0);
    EXPECT_GT(earlyDischarge - lateDischarge, 100.0);
}

TEST(Readings, SameSeedGivesTheSameChip) {
    SimBus first(7);
    SimBus second(7);
    first.chip.Advance(Minutes(40));
    second.chip.Advance(Minutes(40));
    // The loop covers every register from RegisterFirst up to 0x7F. Two chips with the same seed
    // must agree byte for byte after the same time.
    for (int address = Address::RegisterFirst; address < 0x80; ++address)
        EXPECT_EQ(first.Read(static_cast<std::uint8_t>(address)),
                  second.Read(static_cast<std::uint8_t>(address)))
            << std::hex << address;
}

TEST(RomId, Crc8MatchesTheSingleWireReference) {
    // The classic worked example: family 0x02, serial 1C B8 01 00 00 00, CRC 0xA2.
    const std::array<std::uint8_t, 7> id{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Crc8(id), 0xA2);
    // An empty input leaves the CRC at its starting value of zero.
    EXPECT_EQ(Crc8(std::span<const std::uint8_t>()), 0x00);
}

TEST(RomId, ChipIdCarriesItsCrcAndAPlausibleGainTrim) {
    SimBus bus;
    std::array<std::uint8_t, 8> id{};
    for (int i = 0; i < 8; ++i)
        id[i] = bus.Read(static_cast<std::uint8_t>(Address::RomId + i));
    EXPECT_EQ(Crc8(std::span(id).first(7)), id[7]);
    // Running the CRC over the seven bytes and their own CRC yields zero.
    EXPECT_EQ(Crc8(id), 0) << "a whole valid ID checks to zero";

    // The ROM ID's second byte is the same signed trim that GainTrim reads back and that
    // CorrectedMillivolts uses.
    const int trim = static_cast<std::int8_t>(id[1]);
    EXPECT_NE(trim, 0);
    EXPECT_LE(std::abs(trim), 10) << "a few thousandths of a millivolt per count";

    bus.Write(Address::GainTrim, 0x00);
    EXPECT_EQ(bus.Read(Address::GainTrim), id[1]) << "the ROM ID is read-only";
}

TEST(Registers, UnusedBlockReadsZero) {
    SimBus bus;
    bus.chip.Advance(Minutes(10));
    for (std::uint8_t address : {0x62, 0x73, 0x74, 0x75, 0x76, 0x77})
        EXPECT_EQ(bus.Read(address), 0) << std::hex << int(address);
}

class WakeUp : public ::testing::TestWithParam<bool> {};

TEST_P(WakeUp, SleepFreezesTheChipUntilResetOrModeWrite) {
    const bool wakeByReset = GetParam();
    SimBus bus;
    // At minute 10 the chip is charging, so the counters would keep moving if it were awake.
    bus.chip.Advance(Minutes(10));
    // Sleep takes effect only when the arming command comes directly before it.
    bus.Write(Address::Control, ControlCommand::SleepArm);
    bus.Write(Address::Control, ControlCommand::Sleep);
    ASSERT_TRUE(bus.chip.Asleep());

    const auto frozen = ReadCounters(bus);
    const std::uint8_t temperature = bus.Read(Address::TempL);
    bus.chip.Advance(Minutes(20));
    // Frames are still answered while the chip sleeps, but its counters and temperature do not
    // change.
    EXPECT_EQ(ReadCounters(bus), frozen) << "the board still answers, with the frozen values";
    EXPECT_EQ(bus.Read(Address::TempL), temperature);

    if (wakeByReset)
        bus.Reset();
    else
        bus.Write(Address::ModeWoe, 0x00);
    EXPECT_FALSE(bus.chip.Asleep());
    bus.chip.Advance(Minutes(1));
    // Ccr can grow only while charging. The chip is well inside the charging hour whether or not
    // sleep held its clock.
    EXPECT_GT(CounterValue(bus, Counter::Ccr), frozen[static_cast<int>(Counter::Ccr)]);
}

INSTANTIATE_TEST_SUITE_P(Cases, WakeUp, ::testing::Bool(), [](const auto& testCase) {
    return std::string(testCase.param ? "ByReset" : "ByModeWrite");
});

TEST(Sleep, NeedsTheArmingZeroRightBefore) {
    SimBus bus;
    // Sleep without arming is ignored.
    bus.Write(Address::Control, ControlCommand::Sleep);
    EXPECT_FALSE(bus.chip.Asleep());
    bus.Write(Address::Control, ControlCommand::SleepArm);
    // Any other control command between arming and Sleep cancels the arming.
    bus.Write(Address::Control, ControlCommand::FlashPage0ToRam);
    bus.Write(Address::Control, ControlCommand::Sleep);
    EXPECT_FALSE(bus.chip.Asleep());
}

} // namespace
} // namespace quorvel::sim::test
