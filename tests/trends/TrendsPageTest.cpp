/*
 * Tests the trends page against a virtual clock. Each test fills a TrendStore, shows the host
 * widget and advances the runtime. It then checks the redraw count, the time window, the runs and
 * axis ranges the chart holds, and the page's check boxes and buttons. The page reads the wall
 * clock through the fixture's Now, which moves with the virtual runtime, so the page's times and
 * the test's expected times agree to the millisecond.
 */
#include "trends/TrendsPage.h"

#include "platform/VirtualRuntime.h"
#include "trends/TrendChart.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QPushButton>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Wall-clock milliseconds at the moment the fixture is built; every timestamp in the tests is an
// offset from it.
constexpr std::int64_t Start = 1'733'929'445'000;
constexpr UnitReading Volts = UnitReading::BatteryMillivolts;

// The page on the virtual clock, with a wall clock that moves with it.
class TrendsPageTest : public ::testing::Test {
protected:
    TrendsPageTest() {
        host.resize(700, 360);
        page.setGeometry(0, 0, 700, 360);
    }

    std::int64_t Now() const {
        // Example: after Pass(30) the runtime is 30 s past origin, so this returns Start + 30'000;
        // llround keeps fractional passes such as 1.0 exact.
        return Start + static_cast<std::int64_t>(std::llround((runtime.NowSeconds() - origin) * 1000));
    }
    void Pass(double seconds) { runtime.Advance(seconds); }
    void Show() {
        host.show();
        QApplication::processEvents();
    }
    // Looks the child up by object name; the tests dereference the result without a null check.
    template <class T> T* Find(const char* name) { return page.findChild<T*>(QString::fromLatin1(name)); }
    static std::vector<std::vector<QPointF>>
    Lines(std::initializer_list<std::initializer_list<std::pair<std::int64_t, float>>> runs) {
        std::vector<std::vector<QPointF>> lines;
        for (const auto& run : runs) {
            lines.emplace_back();
            for (const auto& [msecs, value] : run)
                lines.back().emplace_back(static_cast<double>(msecs), value);
        }
        return lines;
    }
    void Send(QEvent& event) { QApplication::sendEvent(page.Chart().viewport(), &event); }
    // Maps a fraction of the plot's width to a viewport point at half height; 0.5 is the middle of
    // the plot, whatever the left margin.
    QPointF PlotPoint(double fraction) {
        const TrendChart& chart = page.Chart();
        return QPointF(chart.PlotLeft() + fraction * chart.PlotWidth(), chart.height() / 2.0);
    }

    VirtualRuntime runtime;
    // Declared after runtime, so it is initialised from a runtime that is already constructed.
    const double origin = runtime.NowSeconds(); // the wall clock shows Start then
    TrendStore store;
    QWidget host;
    // Declared last because it holds the runtime, the store and the clock lambda, and takes host
    // as parent.
    TrendsPage page{{runtime, [this] { return Now(); }}, store, &host};
};

TEST_F(TrendsPageTest, ItDrawsOnlyWhileShownAndThenFollowsTheLiveReadings) {
    store.Append(Volts, Start - 2000, 3000.0f);
    Pass(30);
    // Thirty seconds pass with a reading in the store, yet a page that is not shown draws nothing.
    EXPECT_EQ(page.Redraws(), 0);

    Show();
    EXPECT_EQ(page.Redraws(), 1);
    // The first window is the last five minutes, ending at the current wall-clock time.
    EXPECT_EQ(page.Window(), TimeWindow(Now() - 5 * 60'000, Now()));
    store.Append(Volts, Now(), 3010.0f);
    Pass(1.0);
    // One second passing brings exactly one more redraw while shown and live.
    EXPECT_EQ(page.Redraws(), 2);
    // The reading from before Start is still inside the window, because Start - 2000 lies after
    // Now() - 300'000 = Start - 270'000.
    EXPECT_EQ(page.Chart().Runs(Volts), Lines({{{Start - 2000, 3000.0f}, {Start + 30'000, 3010.0f}}}));

    // Paused, the window stays put and is not drawn again.
    page.SetPaused(true);
    const int paused = page.Redraws();
    const TimeWindow frozen = page.Window();
    Pass(5);
    EXPECT_EQ(page.Redraws(), paused);
    EXPECT_EQ(page.Window(), frozen);
    page.SetPaused(false);
    // Resuming moves the window's end straight to the present.
    EXPECT_EQ(page.Window().second, Now());

    // Hidden, nothing is drawn however long the readings keep coming.
    host.hide();
    const int hidden = page.Redraws();
    for (int i = 0; i < 60; ++i) {
        store.Append(Volts, Now(), 3020.0f);
        Pass(1);
    }
    EXPECT_EQ(page.Redraws(), hidden);
    Show();
    // Showing the page again draws once, not once for each second that passed while it was hidden.
    EXPECT_EQ(page.Redraws(), hidden + 1);
}

TEST_F(TrendsPageTest, AGapBreaksTheLineAndTheBoxesChooseTheReadingsDrawn) {
    store.Append(Volts, Start - 4000, 3000.0f);
    store.Append(Volts, Start - 3000, 3001.0f);
    store.AppendGap(Volts, Start - 2000);
    store.Append(Volts, Start - 1000, 3003.0f);
    store.Append(UnitReading::ChargeMilliampHours, Start - 1000, 150.0f);
    Show();
    // The gap entry splits the voltage into two runs: the points before the gap, and the one point
    // after it.
    EXPECT_EQ(page.Chart().Runs(Volts),
              Lines({{{Start - 4000, 3000.0f}, {Start - 3000, 3001.0f}}, {{Start - 1000, 3003.0f}}}));

    // Voltage, temperature and current are shown at first; charge, discharge and RSOC are not.
    EXPECT_TRUE(page.Chart().Runs(UnitReading::ChargeMilliampHours).empty());
    // AxisRange is empty for an axis that no drawn reading uses.
    EXPECT_FALSE(page.Chart().AxisRange(TrendAxis::MilliampHours));
    EXPECT_TRUE(page.Chart().AxisRange(TrendAxis::Celsius));

    Find<QCheckBox>("chkTrendSeries0")->click(); // voltage off
    Find<QCheckBox>("chkTrendSeries3")->click(); // charge on
    EXPECT_TRUE(page.Chart().Runs(Volts).empty());
    EXPECT_FALSE(page.Chart().AxisRange(TrendAxis::Millivolts));
    EXPECT_EQ(page.Chart().Runs(UnitReading::ChargeMilliampHours), Lines({{{Start - 1000, 150.0f}}}));
    EXPECT_TRUE(page.Chart().AxisRange(TrendAxis::MilliampHours));
}

TEST_F(TrendsPageTest, AutoscaleFitsTheDataInTheWindowUntilTheValuesAreZoomedByHand) {
    store.Append(Volts, Start - 10 * 60'000, 1000.0f); // outside the last five minutes
    store.Append(Volts, Start - 60'000, 3500.0f);
    store.Append(Volts, Start - 30'000, 3600.0f);
    Show();
    auto range = page.Chart().AxisRange(TrendAxis::Millivolts);
    ASSERT_TRUE(range);
    EXPECT_LE(range->first, 3500.0);
    EXPECT_GE(range->second, 3600.0);
    // The 1000 mV reading at Start - 600'000 lies before the window's start at Start - 300'000, so
    // the autoscaled range stays near 3500–3600.
    EXPECT_GT(range->first, 3000.0); // the old point out of the window does not stretch the axis

    // Shift+wheel over the plot zooms the values and leaves them as they are from then on.
    QWheelEvent wheel(PlotPoint(0.5), page.Chart().mapToGlobal(PlotPoint(0.5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    Send(wheel);
    EXPECT_FALSE(Find<QCheckBox>("chkTrendAutoscale")->isChecked());
    const auto zoomed = page.Chart().AxisRange(TrendAxis::Millivolts);
    ASSERT_TRUE(zoomed);
    // A wheel step in narrows the value span around the pointer.
    EXPECT_LT(zoomed->second - zoomed->first, range->second - range->first);
    store.Append(Volts, Now(), 4000.0f);
    page.Redraw();
    // With autoscale off, a 4000 mV reading and a redraw leave the zoomed range unchanged.
    EXPECT_EQ(page.Chart().AxisRange(TrendAxis::Millivolts), zoomed);

    Find<QCheckBox>("chkTrendAutoscale")->click();
    // Ticking autoscale again refits the axis, now taking in the 4000 mV reading.
    EXPECT_GE(page.Chart().AxisRange(TrendAxis::Millivolts)->second, 4000.0);
}

TEST_F(TrendsPageTest, TheRangeButtonsTheWheelAndDraggingChooseTheWindow) {
    Show();
    Find<QPushButton>("cmdTrendHour")->click();
    EXPECT_EQ(page.Window(), TimeWindow(Now() - 60 * 60'000, Now()));
    EXPECT_TRUE(Find<QPushButton>("cmdTrendHour")->isChecked());

    // One wheel step in zooms in; the window keeps following the newest readings.
    QWheelEvent wheel(PlotPoint(0.5), page.Chart().mapToGlobal(PlotPoint(0.5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    Send(wheel);
    // One notch (120 units) in scales the hour to 48 minutes, a factor of 0.8, while the end stays
    // at Now().
    EXPECT_EQ(page.Window(), TimeWindow(Now() - 48 * 60'000, Now()));
    for (const char* button : {"cmdTrendFiveMinutes", "cmdTrendHour", "cmdTrendAll"})
        EXPECT_FALSE(Find<QPushButton>(button)->isChecked()) << button;

    // Dragging the plot a quarter of its width to the right goes back a quarter of the window, paused.
    const std::int64_t end = page.Window().second;
    QMouseEvent press(QEvent::MouseButtonPress, PlotPoint(0.5), PlotPoint(0.5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, PlotPoint(0.75), PlotPoint(0.75), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, PlotPoint(0.75), PlotPoint(0.75), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    Send(press);
    Send(move);
    Send(release);
    EXPECT_TRUE(Find<QCheckBox>("chkTrendPause")->isChecked());
    // A quarter of the 48-minute window is 12 minutes, so the end moves back by that much; the
    // tolerance is a tenth of a minute, 6000 ms, to allow for pixel rounding.
    EXPECT_NEAR(static_cast<double>(page.Window().second), static_cast<double>(end - 12 * 60'000),
                60'000.0 / 10);

    Find<QPushButton>("cmdTrendAll")->click();
    store.Append(Volts, Start - 3 * 60 * 60'000, 3000.0f);
    Find<QCheckBox>("chkTrendPause")->click(); // resumed
    // The reading added 3 hours back is found when resuming: the All window starts at the earliest
    // reading in the store.
    EXPECT_EQ(page.Window(), TimeWindow(Start - 3 * 60 * 60'000, Now()));
}

TEST_F(TrendsPageTest, TheReadoutGivesTheValuesUnderThePointer) {
    // Four minutes pass first, so that readings two minutes back still lie within the last five
    // minutes.
    Pass(240);
    store.Append(Volts, Now() - 120'000, 3912.4f);
    store.Append(Volts, Now() - 60'000, 3900.0f);
    store.Append(UnitReading::TemperatureCelsius, Now() - 120'000, 25.25f);
    store.AppendGap(UnitReading::TemperatureCelsius, Now() - 90'000);
    store.Append(UnitReading::CurrentMilliamps, Now() - 120'000, -244.0f);
    Show();

    // Three fifths into the last five minutes: two minutes ago.
    const QString time = QDateTime::fromMSecsSinceEpoch(Now() - 120'000).toString(QStringLiteral("HH:mm:ss"));
    // The window runs from Now() - 300'000; 0.6 of it is 180'000 ms in, which is Now() - 120'000,
    // the time of the first points.
    page.PointAt(0.6);
    EXPECT_EQ(page.Readout(), time + "   Voltage 3912.4 mV   Temperature 25.25 \u00B0C   Current -244 mA");
    // In the temperature's gap, and past the current's only point, those give no value.
    page.PointAt(0.72); // nearer the second voltage point
    EXPECT_TRUE(
        page.Readout().contains(QStringLiteral("Voltage 3900.0 mV   Temperature \u2013   Current \u2013")))
        << page.Readout().toStdString();
    page.PointAt(std::nullopt);
    // With no pointer the readout is empty.
    EXPECT_TRUE(page.Readout().isEmpty());
}

TEST_F(TrendsPageTest, AFileIsShownWholeUntilTheLiveReadingsAreChosenAgain) {
    Show();
    auto file = std::make_unique<TrendStore>();
    file->Append(Volts, Start - 86'400'000, 3700.0f);
    file->Append(Volts, Start - 82'800'000, 3650.0f);
    page.ShowFile(std::move(file), QStringLiteral("yesterday.csv"));

    EXPECT_EQ(page.Source(), QStringLiteral("yesterday.csv"));
    // A file is shown whole: the window spans its first reading to its last.
    EXPECT_EQ(page.Window(), TimeWindow(Start - 86'400'000, Start - 82'800'000));
    EXPECT_EQ(page.Chart().Runs(Volts).size(), 1u);
    // Pausing means nothing for a file, so the pause box is disabled.
    EXPECT_FALSE(Find<QCheckBox>("chkTrendPause")->isEnabled());
    // A file does not change: time passing draws nothing.
    const int drawn = page.Redraws();
    Pass(30);
    // Thirty seconds passing brings no redraw while a file is shown.
    EXPECT_EQ(page.Redraws(), drawn);

    QPushButton* live = Find<QPushButton>("cmdTrendLive");
    ASSERT_TRUE(live->isVisible());
    live->click();
    EXPECT_EQ(page.Source(), QStringLiteral("Live"));
    EXPECT_FALSE(live->isVisible());
    EXPECT_TRUE(page.Chart().Runs(Volts).empty());
    // Back on live readings, the window is again the last five minutes, and the live store holds
    // no voltage.
    EXPECT_EQ(page.Window(), TimeWindow(Now() - 5 * 60'000, Now()));
}

} // namespace
} // namespace quorvel::test
