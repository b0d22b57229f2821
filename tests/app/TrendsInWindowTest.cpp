/*
 * Runs the whole window against the scripted board and checks the Trends tab. The fixture seeds
 * the board's memory and starts the program. RunCycles then advances the virtual clock until the
 * register monitor has finished a given number of polling cycles. The tests check three things:
 * the tab shows its page and enables only the trend-file menu item; polling feeds the trend store
 * while the page is hidden; and a vanished device leaves a gap in every line. They also check
 * opening a trend file: a readable CSV is shown, and a file that cannot be read is reported while
 * the chart keeps its source.
 */
#include "AppFixture.h"
#include "app/PageTabs.h"
#include "logging/CsvLog.h"
#include "monitor/RegisterMonitor.h"
#include "trends/TrendChart.h"
#include "trends/TrendsPage.h"

#include <QAction>
#include <QLineEdit>

namespace quorvel::test {
namespace {

class TrendsInWindowTest : public AppFixture {
protected:
    // The bytes are set before Start so that the very first polling cycle reads them.
    TrendsInWindowTest() {
        memory[0x60] = 0xA8; // 298 K
        memory[0x61] = 0x04;
        memory[0x71] = 0x40;
        memory[0x72] = 0x9D;
        Start();
    }
    QLineEdit* Tab(int index) const { return form->Tabs().Tab(index); }
    bool Shown(const char* name) const { return !Find<QWidget>(name)->isHidden(); }
    // Waits for `count` more finished cycles and for no tick still running, stepping the clock 5
    // ms at a time. It gives up after 60 virtual seconds, and the assertion then fails.
    void RunCycles(int count) {
        const int target = form->Monitor().CycleCount() + count;
        const double end = runtime.NowSeconds() + 60;
        while ((form->Monitor().CycleCount() < target || form->Monitor().TickRunning()) &&
               runtime.NowSeconds() < end)
            runtime.Advance(0.005);
        ASSERT_GE(form->Monitor().CycleCount(), target);
    }
};

TEST_F(TrendsInWindowTest, TheTrendsTabShowsItsPageWhereOnlyTrendFilesOpen) {
    EXPECT_EQ(Tab(PageTabs::Trends)->text(), QStringLiteral("Trends"));
    // The Trends tab takes the place and size of the tab named in the comment.
    EXPECT_EQ(Tab(PageTabs::Trends)->geometry(), QRect(16, 348, 81, 21)); // where "Cell Params" would be
    EXPECT_FALSE(Action("mnuFileOpenTrends")->isEnabled());

    Click(Tab(PageTabs::Trends));
    EXPECT_TRUE(Shown("picTrends"));
    for (const char* page : {"picRegisters", "picRam", "picFlash"})
        EXPECT_FALSE(Shown(page)) << page;
    for (const char* control : {"chkScan", "lblScan", "cmdSleep"})
        EXPECT_FALSE(Shown(control)) << control;
    EXPECT_TRUE(Action("mnuFileOpenTrends")->isEnabled());
    for (const char* item : {"mnuFileOpenFlash", "mnuFileSaveFlashAs", "mnuFileOpenRam", "mnuFileSaveRamAs"})
        EXPECT_FALSE(Action(item)->isEnabled()) << item;
    // The selected tab's frame is drawn with a border of 4, the others with 1.
    EXPECT_EQ(form->Tabs().Frame(PageTabs::Trends)->BorderWidth(), 4);
    EXPECT_EQ(form->Tabs().Frame(0)->BorderWidth(), 1);

    // The whole page lies within what the window shows of its panel.
    const QRect page = form->Trends().geometry().translated(Find<QWidget>("picTrends")->pos());
    EXPECT_TRUE(form->centralWidget()->rect().contains(page));

    Click(Tab(0));
    EXPECT_FALSE(Shown("picTrends"));
    EXPECT_FALSE(Action("mnuFileOpenTrends")->isEnabled());
}

TEST_F(TrendsInWindowTest, ThePollingFillsThePageWhileHiddenAndItDrawsTheReadingsWhenShown) {
    RunCycles(2);
    // No redraw while the page is hidden, though polling has already filled it.
    EXPECT_EQ(form->Trends().Redraws(), 0);

    Click(Tab(PageTabs::Trends));
    const auto runs = form->Trends().Chart().Runs(UnitReading::BatteryMillivolts);
    // One unbroken run of battery points, each at the monitor's current corrected voltage.
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_FALSE(runs[0].empty());
    for (const QPointF& point : runs[0])
        EXPECT_FLOAT_EQ(static_cast<float>(point.y()), form->Monitor().Readings().CorrectedVoltage);
    const auto temperature = form->Trends().Chart().Runs(UnitReading::TemperatureCelsius);
    ASSERT_EQ(temperature.size(), 1u);
    // The 298 K seeded by the fixture is plotted as 25.0 °C.
    EXPECT_FLOAT_EQ(static_cast<float>(temperature[0].back().y()), 25.0f);
}

// Polling stops the moment the device goes away, before a whole cycle of reads has failed: the
// lines must still break there rather than join the readings from before and after the outage.
TEST_F(TrendsInWindowTest, EveryLineHasAGapWhereTheDeviceWasGone) {
    // Charging for an hour, so that there is a current too.
    memory[0x64] = 0x20; // MODE/WOE: STC
    memory[0x66] = 0x10; // CTC: 4096, one hour
    memory[0x6B] = 0xE8; // CCR: 1000
    memory[0x6C] = 0x03;
    RunCycles(2);
    const TrendStore& store = form->LiveTrends();
    // The store's size for each reading before the outage, so the search below starts at the first
    // sample taken after it.
    std::array<std::size_t, UnitReadingCount> before{};
    for (UnitReading reading : AllUnitReadings) {
        before[IndexOf(reading)] = store.Size(reading);
        ASSERT_GT(before[IndexOf(reading)], 0u) << IndexOf(reading);
    }
    // The device goes away for 3 s; the memory changes while it is gone, so the values after its
    // return differ from those before.
    port.Vanish();
    runtime.Advance(3.0);
    memory[0x66] = 0x12; // the chip charged on meanwhile: CTC 4608
    memory[0x6C] = 0x04; // CCR 1256
    port.Return(1);
    RunUntil([&] { return form->Monitor().CycleCount() > 0 && !form->Monitor().TickRunning(); }, 2.0);
    RunCycles(2);

    for (UnitReading reading : AllUnitReadings) {
        SCOPED_TRACE(IndexOf(reading));
        std::optional<std::size_t> gap;
        std::optional<std::size_t> firstValue;
        // Walks the samples from the outage on and stops at the first one with a value; any empty
        // sample before it is the gap.
        for (std::size_t i = before[IndexOf(reading)]; i < store.Size(reading) && !firstValue; ++i) {
            if (!store.At(reading, i).value)
                gap = gap.value_or(i);
            else
                firstValue = i;
        }
        ASSERT_TRUE(firstValue) << "the reading is taken again after the return";
        EXPECT_TRUE(gap && *gap < *firstValue) << "the line breaks before it goes on";
    }
}

TEST_F(TrendsInWindowTest, OpenTrendFileShowsAFileAndReportsOneItCannotRead) {
    Click(Tab(PageTabs::Trends));
    const std::string csv = folder + "/bench.csv";
    CsvSample sample;
    sample.at = QDateTime(QDate(2024, 12, 11), QTime(15, 4, 15));
    sample.correctedVoltage = 3700.0f;
    // One header row and one sample row, for the battery column only.
    WriteFile(csv, CsvHeaderRow("BAT     \t") + CsvSampleRow("BAT     \t", MonitorState{}, sample));

    dialogs.QueueFile(csv);
    Action("mnuFileOpenTrends")->trigger();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(form->Trends().Source(), QStringLiteral("bench.csv"));
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(dialogs.FileRequests()[0].title, "Open Trend File");

    const std::string text = folder + "/notes.txt";
    WriteFile(text, "nothing to plot\r\n");
    dialogs.QueueFile(text);
    Action("mnuFileOpenTrends")->trigger();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.Messages()[0].text.starts_with("Error Opening Trend File: "))
        << dialogs.Messages()[0].text;
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Error");
    // A failed open leaves the chart showing the file it had.
    EXPECT_EQ(form->Trends().Source(), QStringLiteral("bench.csv"));
}

} // namespace
} // namespace quorvel::test
