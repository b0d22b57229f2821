#include "monitor/GaugeMeters.h"

#include <gtest/gtest.h>
#include <vector>

namespace quorvel::test {
namespace {

struct CapacityCase {
    float ccrMah, dcrMah;
    const char *capacity, *rsoc, *operate;
    float barHeight, barTop;
};

TEST(GaugeMetersTest, ShowsCapacityRsocBarAndOperatingTime) {
    const std::vector<CapacityCase> cases{
        {660, 0, "660.0 mAh", "40.00     %", "01.65   hrs", 206, 1294},
        {2000, 100, "1900.0 mAh", "115.15     %", "04.75   hrs", 515, 985}, // RSOC unlimited, bar limited
        {10, 20, "00.0 mAh", "00.00     %", "00.00   hrs", 0, 1500},        // negative capacity shows as 0
        {152.5f, 0, "152.5 mAh", "09.24     %", "00.38   hrs", 47.598484f, 1452.4015f},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(c.capacity);
        GaugeMeters meters;
        MeterInputs in;
        in.CcrMah = c.ccrMah;
        in.DcrMah = c.dcrMah;
        in.TemperatureC = 25.25f;
        const MeterReadout out = meters.UpdateMeters(in, true);
        EXPECT_EQ(out.remainingCapacity, c.capacity);
        EXPECT_EQ(out.rsoc, c.rsoc);
        EXPECT_EQ(out.operate, c.operate);
        EXPECT_FLOAT_EQ(out.barHeightTwips, c.barHeight);
        EXPECT_FLOAT_EQ(out.barTopTwips, c.barTop);
        EXPECT_EQ(out.temperature, "25.25   \u00B0C");
    }
}

TEST(GaugeMetersTest, ComputesChargeAndDischargeCurrentsFromTheTimerThatAdvanced) {
    GaugeMeters meters;
    MeterInputs in;
    // Charging: CCR up 400 counts (61 mAh) while CTC rose 512 counts (0.125 h).
    in.CcrMahPrev = 152.5f;
    in.CcrMah = 213.5f;
    in.CtcHoursPrev = 1.0f;
    in.CtcHours = 1.125f;
    MeterReadout out = meters.UpdateMeters(in, true);
    ASSERT_TRUE(out.current);
    EXPECT_EQ(*out.current, "0488    mA");
    EXPECT_EQ(*out.averageCurrent, "0049    mA"); // one sample of ten
    EXPECT_FLOAT_EQ(meters.ChargeCurrent(), 488);
    EXPECT_FLOAT_EQ(meters.CurrentSample(1), 488);

    // Discharging: DCR up 200 counts (30.5 mAh) in 0.125 h; shown negative, stored positive.
    in.DcrMahPrev = 0;
    in.DcrMah = 30.5f;
    in.DtcHoursPrev = 0.5f;
    in.DtcHours = 0.625f;
    out = meters.UpdateMeters(in, false);
    ASSERT_TRUE(out.current);
    EXPECT_EQ(*out.current, "-0244  mA");
    EXPECT_FLOAT_EQ(meters.CurrentSample(2), 244);
    EXPECT_EQ(*out.averageCurrent, "-0073  mA"); // (488 + 244) / 10, both directions in one ring
    EXPECT_FLOAT_EQ(meters.DischargeCurrent(), 244);
}

TEST(GaugeMetersTest, LeavesTheCurrentAloneWhenItsTimerDidNotAdvance) {
    GaugeMeters meters;
    MeterInputs in;
    in.CcrMah = 100;
    in.CcrMahPrev = 50; // charge came in, but no time passed: no division
    in.CtcHours = in.CtcHoursPrev = 2.0f;
    const MeterReadout out = meters.UpdateMeters(in, true);
    EXPECT_FALSE(out.current);
    EXPECT_FALSE(out.averageCurrent);
    EXPECT_EQ(meters.SampleIndex(), 1); // the slot is used up all the same
    EXPECT_FLOAT_EQ(meters.CurrentSample(1), 0);
    in.DtcHours = 1.0f;
    in.DtcHoursPrev = 1.5f; // a timer that went back (cleared) gives no current either
    EXPECT_FALSE(meters.UpdateMeters(in, false).current);
}

TEST(GaugeMetersTest, TheRingOfTenSlotsWrapsToSlotOne) {
    GaugeMeters meters;
    MeterInputs in;
    in.CtcHoursPrev = 0;
    in.CtcHours = 1.0f;
    for (int call = 1; call <= 10; ++call) {
        in.CcrMah = static_cast<float>(call * 10); // current = call x 10 mA
        meters.UpdateMeters(in, true);
    }
    EXPECT_EQ(meters.SampleIndex(), 0);
    EXPECT_FLOAT_EQ(meters.CurrentSample(10), 100);
    in.CcrMah = 500;
    const MeterReadout out = meters.UpdateMeters(in, true); // the eleventh call replaces slot 1
    EXPECT_FLOAT_EQ(meters.CurrentSample(1), 500);
    EXPECT_FLOAT_EQ(meters.CurrentSample(2), 20);
    EXPECT_EQ(*out.averageCurrent, "0104    mA"); // (550 - 10 + 500) / 10 = 104
}

} // namespace
} // namespace quorvel::test
