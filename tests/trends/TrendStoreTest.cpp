#include "trends/TrendStore.h"

#include <cmath>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

constexpr UnitReading Volts = UnitReading::BatteryMillivolts;
constexpr std::int64_t Start = 1'733'929'445'000; // 2024-12-11, msecs since the epoch

std::vector<std::pair<std::int64_t, std::optional<float>>> Points(const TrendStore& store,
                                                                  UnitReading reading) {
    std::vector<std::pair<std::int64_t, std::optional<float>>> points;
    for (std::size_t i = 0; i < store.Size(reading); ++i)
        points.emplace_back(store.At(reading, i).msecs, store.At(reading, i).value);
    return points;
}

TEST(TrendStoreTest, AFullRingDropsItsOldestPointsAndKeepsTheRestInOrder) {
    TrendStore store(4);
    for (int i = 0; i < 6; ++i)
        store.Append(Volts, Start + i * 1000, 3000.0f + static_cast<float>(i));
    EXPECT_EQ(Points(store, Volts),
              (std::vector<std::pair<std::int64_t, std::optional<float>>>{{Start + 2000, 3002.0f},
                                                                          {Start + 3000, 3003.0f},
                                                                          {Start + 4000, 3004.0f},
                                                                          {Start + 5000, 3005.0f}}));
    // Read across the ring's wrap, the points come in time order.
    EXPECT_EQ(
        store.Decimated(Volts, Start, Start + 10'000, 100),
        (std::vector<QPointF>{
            {Start + 2000.0, 3002}, {Start + 3000.0, 3003}, {Start + 4000.0, 3004}, {Start + 5000.0, 3005}}));
    // The other readings have rings of their own.
    EXPECT_EQ(store.Size(UnitReading::TemperatureCelsius), 0u);
    EXPECT_EQ(store.TimeSpan(), std::make_pair(Start + 2000, Start + 5000));
}

TEST(TrendStoreTest, TheDefaultRingHoldsAWeekOfTheFastestCycle) {
    // One reading of each kind per full cycle of 17 ticks of 200 ms.
    EXPECT_GE(TrendStore::DefaultCapacity, static_cast<std::size_t>(7 * 24 * 3600 / 3.4));
}

TEST(TrendStoreTest, GapsAreStoredOnceAndAClockThatStepsBackIsHeld) {
    TrendStore store;
    store.AppendGap(Volts, Start);
    store.Append(Volts, Start + 1000, 3000.0f);
    store.AppendGap(Volts, Start + 2000);
    store.AppendGap(Volts, Start + 3000);
    store.Append(Volts, Start + 1500, 3001.0f);                        // the wall clock was set back
    store.Append(UnitReading::CurrentMilliamps, Start - 60'000, 5.0f); // earlier than any, in another ring
    EXPECT_EQ(Points(store, Volts),
              (std::vector<std::pair<std::int64_t, std::optional<float>>>{{Start, std::nullopt},
                                                                          {Start + 1000, 3000.0f},
                                                                          {Start + 2000, std::nullopt},
                                                                          {Start + 2000, 3001.0f}}));
    EXPECT_EQ(store.At(UnitReading::CurrentMilliamps, 0).msecs, Start - 60'000);
}

TEST(TrendStoreTest, TimesStayExactOverMonthsOfRunning) {
    TrendStore store(8);
    const std::int64_t day = 24LL * 3600 * 1000;
    store.Append(Volts, Start, 1.0f);
    store.Append(UnitReading::CurrentMilliamps, Start + 200 * day + 10, 2.0f);
    store.Append(Volts, Start + 300 * day + 20, 3.0f); // past what 32 bits of centiseconds reach
    EXPECT_EQ(store.At(UnitReading::CurrentMilliamps, 0).msecs, Start + 200 * day + 10);
    EXPECT_EQ(store.At(UnitReading::CurrentMilliamps, 0).value, 2.0f);
    // Points more than four months older than the newest make way.
    ASSERT_EQ(store.Size(Volts), 1u);
    EXPECT_EQ(store.At(Volts, 0).msecs, Start + 300 * day + 20);
}

TEST(TrendStoreTest, DecimationKeepsEachBucketsExtremesAndTheGaps) {
    TrendStore store;
    // Ten points per second for ten seconds: a saw from 0 to 9 each second; one gap at 5.5 s.
    for (int i = 0; i < 100; ++i) {
        if (i == 55)
            store.AppendGap(Volts, Start + i * 100);
        else
            store.Append(Volts, Start + i * 100, static_cast<float>(i % 10));
    }
    store.Append(Volts, Start + 20'000, 42.0f); // beyond the window

    const std::vector<QPointF> drawn = store.Decimated(Volts, Start, Start + 10'000, 10);
    std::vector<QPointF> values;
    int gaps = 0;
    for (const QPointF& point : drawn) {
        if (std::isnan(point.y()))
            ++gaps;
        else
            values.push_back(point);
    }
    EXPECT_EQ(gaps, 1);
    // Per one-second bucket the lowest and the highest value, in time order, and the next point
    // beyond the window so the line runs on to its edge.
    ASSERT_EQ(values.size(), 10u * 2 + 2 + 1);
    EXPECT_EQ(values.front(), QPointF(static_cast<double>(Start), 0));
    EXPECT_EQ(values[1], QPointF(static_cast<double>(Start + 900), 9));
    EXPECT_EQ(values.back(), QPointF(static_cast<double>(Start + 20'000), 42));
    for (const QPointF& point : values)
        EXPECT_TRUE(point.y() == 0 || point.y() == 9 || point.y() == 4 || point.y() == 6 || point.y() == 42)
            << point.y();
    // The gap splits the bucket at 5 s: before it its extremes up to 5.4 s, after it those from 5.6 s.
    std::size_t gapAt = 0;
    while (!std::isnan(drawn[gapAt].y()))
        ++gapAt;
    EXPECT_EQ(drawn[gapAt - 1].x(), static_cast<double>(Start + 5400));
    EXPECT_EQ(drawn[gapAt + 1].x(), static_cast<double>(Start + 5600));
}

TEST(TrendStoreTest, TheValueUnderThePointerIsThatOfTheLineThere) {
    TrendStore store;
    store.Append(Volts, Start, 10.0f);
    store.Append(Volts, Start + 1000, 20.0f);
    store.AppendGap(Volts, Start + 2000);
    store.Append(Volts, Start + 3000, 30.0f);
    struct Case {
        std::int64_t at;
        std::optional<float> value;
    };
    const std::vector<Case> cases{
        {Start - 5000, std::nullopt},                               // before the first point
        {Start - 100, 10.0f},                                       // within the tolerance of it
        {Start + 400, 10.0f},                                       // on the line, nearer the first point
        {Start + 600, 20.0f},         {Start + 1100, 20.0f},        // just past the end of the line
        {Start + 1500, std::nullopt},                               // in the gap
        {Start + 2900, 30.0f},        {Start + 3500, std::nullopt}, // past the last point
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.ValueAt(Volts, c.at, 200), c.value) << c.at - Start;
}

} // namespace
} // namespace quorvel::test
