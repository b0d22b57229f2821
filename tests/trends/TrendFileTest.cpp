/*
 * Builds data logs and CSV files with the same formatters the program logs with, reads them
 * through ReadTrendFile, and checks what AddCounterSamples puts into a TrendStore. The fixture
 * writes each text into a temporary folder, loads it with fixed sense-resistor, design-capacity
 * and locale settings, and flattens each reading's ring into (time, value) pairs. TwoRows supplies
 * counters whose converted values the tests expect. Blank or link-down rows must become single
 * gaps. Unreadable or missing files must fail with EINVAL or ENOENT.
 */
#include "trends/TrendFile.h"

#include "logging/CsvLog.h"
#include "logging/LogFormat.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Every heading is padded to eight characters and ended by a tab. The log and the CSV writers both
// take this same list.
const std::string AllNine =
    "DCR     \tCCR     \tSCR     \tDTC     \tCTC     \tMODE/WOE\tCLR     \tTEMP    \tBAT     \t";
const QDateTime Started(QDate(2024, 12, 11), QTime(15, 4, 5));

// Two rows of a charging pack a quarter of an hour apart: 400 counts more charged (61 mAh) while
// the charge timer ran 512 counts (0.125 h), so the current between them is 488 mA.
std::vector<MonitorState> TwoRows() {
    // The expected values below work out to 0.1525 mAh per count: 1000 Ccr counts are 152.5 mAh
    // and 300 Dcr counts are 45.75 mAh. 298.25 K is 25.25 °C.
    MonitorState first{.Dcr = 300,
                       .Ccr = 1000,
                       .Scr = 0,
                       .Dtc = 0,
                       .Ctc = 4096,
                       .ClrReg = 0,
                       .ModeWoe = 0x20,
                       .TemperatureK = 298.25f,
                       .BatRegsText = "9D 40",
                       .Unread = {}};
    MonitorState second = first;
    second.Ccr = 1400;
    second.Ctc = 4096 + 512;
    second.TemperatureK = 299.0f;
    return {first, second};
}

class TrendFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        // Binary mode keeps CRLF line ends exactly as written, so the parser sees the bytes the
        // formatters produced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TrendStore Load(const std::string& path, Result* result = nullptr) {
        std::vector<CounterSample> samples;
        const Result read = ReadTrendFile(path, settings, samples);
        // With a result pointer the caller inspects the outcome itself, as the refusal test does.
        // Without one, any failure fails the test here.
        if (result)
            *result = read;
        else
            EXPECT_TRUE(read.Ok()) << read.description;
        TrendStore store;
        // Each load fills a fresh store, so a test sees only its own file's points.
        AddCounterSamples(samples, settings.designCapacity, store);
        return store;
    }
    static std::vector<std::pair<std::int64_t, std::optional<float>>> Points(const TrendStore& store,
                                                                             UnitReading reading) {
        std::vector<std::pair<std::int64_t, std::optional<float>>> points;
        for (std::size_t i = 0; i < store.Size(reading); ++i)
            points.emplace_back(store.At(reading, i).msecs, store.At(reading, i).value);
        return points;
    }
    // The expected time of a row logged elapsedSeconds after Started, in the milliseconds the
    // store keeps.
    static std::int64_t At(int elapsedSeconds) { return Started.addSecs(elapsedSeconds).toMSecsSinceEpoch(); }

    QTemporaryDir dir;
    TrendFileSettings settings{.senseResistor = 0.02f,
                               .designCapacity = 1650.0f,
                               .locale = QLocale(QLocale::English, QLocale::UnitedStates)};
};

// What either file gives for TwoRows logged at 10 s and 20 s.
void ExpectTwoRows(const std::vector<std::pair<std::int64_t, std::optional<float>>>& points,
                   const std::vector<float>& values, std::int64_t first, std::int64_t second) {
    ASSERT_EQ(points.size(), values.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A single expected value is the current, worked out between the two rows and stamped at
        // the later one. Otherwise the points fall at the first and second times.
        EXPECT_EQ(points[i].first, values.size() == 1 ? second : (i == 0 ? first : second)) << i;
        ASSERT_TRUE(points[i].second.has_value()) << i;
        EXPECT_NEAR(*points[i].second, values[i], 1e-3) << i;
    }
}

TEST_F(TrendFileTest, ADataLogIsReadInUnitsAtItsWallClockTimes) {
    const QLocale locale = settings.locale;
    std::string text = LogHeaderText(Started, "01 23 45 67 89 AB CD EF ", AllNine, locale);
    const auto rows = TwoRows();
    text += LogSampleLine(1, Started.addSecs(10), 10, AllNine, rows[0], locale);
    text += LogSampleLine(2, Started.addSecs(20), 20, AllNine, rows[1], locale);
    const TrendStore store = Load(Write("day.LOG", text));

    // The log has no gain trim: its voltage is 1344 counts at 2.44 mV less the -24 mV offset.
    ExpectTwoRows(Points(store, UnitReading::BatteryMillivolts), {3303.36f, 3303.36f}, At(10), At(20));
    ExpectTwoRows(Points(store, UnitReading::TemperatureCelsius), {25.25f, 26.0f}, At(10), At(20));
    // 152.5 mAh plus the 61 mAh of 400 more counts is 213.5 mAh.
    ExpectTwoRows(Points(store, UnitReading::ChargeMilliampHours), {152.5f, 213.5f}, At(10), At(20));
    ExpectTwoRows(Points(store, UnitReading::DischargeMilliampHours), {45.75f, 45.75f}, At(10), At(20));
    // Charged less discharged over 1% of the 1650 mAh design capacity: (152.5 - 45.75) / 16.5 ≈
    // 6.47%.
    ExpectTwoRows(Points(store, UnitReading::RsocPercent),
                  {(152.5f - 45.75f) / 16.5f, (213.5f - 45.75f) / 16.5f}, At(10), At(20));
    ExpectTwoRows(Points(store, UnitReading::CurrentMilliamps), {488.0f}, At(10), At(20));
}

TEST_F(TrendFileTest, ADataLogWithFewerReadingsGivesOnlyThose) {
    const std::string some = "TEMP    \t";
    std::string text = LogHeaderText(Started, "", some, settings.locale);
    text += LogSampleLine(1, Started.addSecs(10), 10, some, TwoRows()[0], settings.locale);
    // Load still expects success, so a final line with too few fields and no line end is dropped
    // rather than refusing the file.
    text += "2       \t3:04:2"; // a line cut short by a crash
    const TrendStore store = Load(Write("short.LOG", text));
    // Only the complete first row gives a point. Since one value is expected, ExpectTwoRows checks
    // it at the later time, given here as At(10) too.
    ExpectTwoRows(Points(store, UnitReading::TemperatureCelsius), {25.25f}, At(10), At(10));
    // Readings without a column get no points at all, not even gaps.
    for (UnitReading reading : {UnitReading::BatteryMillivolts, UnitReading::ChargeMilliampHours,
                                UnitReading::CurrentMilliamps, UnitReading::RsocPercent})
        EXPECT_EQ(store.Size(reading), 0u) << static_cast<int>(reading);
}

// After the device went away a data log leaves each reading blank until it is read again: every
// line breaks there, and a reading taken again goes on while the others are still blank.
TEST_F(TrendFileTest, BlankFieldsOfADataLogAreGapsInTheirLines) {
    const QLocale locale = settings.locale;
    const auto rows = TwoRows();
    MonitorState gone = rows[1];
    gone.MarkAllNotRead();
    MonitorState temperatureBack = gone;
    temperatureBack.Taken(Reading::Temperature);
    std::string text = LogHeaderText(Started, "", AllNine, locale);
    text += LogSampleLine(1, Started.addSecs(10), 10, AllNine, rows[0], locale);
    text += LogSampleLine(2, Started.addSecs(20), 20, AllNine, gone, locale);
    text += LogSampleLine(3, Started.addSecs(30), 30, AllNine, temperatureBack, locale);
    text += LogSampleLine(4, Started.addSecs(40), 40, AllNine, rows[1], locale);
    const TrendStore store = Load(Write("gap.LOG", text));

    using Line = std::vector<std::pair<std::int64_t, std::optional<float>>>;
    const std::optional<float> gap;
    // The row at 30 s adds no voltage point: the gap at 20 s stands for both blank rows.
    EXPECT_EQ(Points(store, UnitReading::BatteryMillivolts),
              (Line{{At(10), 3303.36f}, {At(20), gap}, {At(40), 3303.36f}}));
    EXPECT_EQ(Points(store, UnitReading::TemperatureCelsius),
              (Line{{At(10), 25.25f}, {At(20), gap}, {At(30), 26.0f}, {At(40), 26.0f}}));
    for (UnitReading reading :
         {UnitReading::ChargeMilliampHours, UnitReading::DischargeMilliampHours, UnitReading::RsocPercent}) {
        const Line points = Points(store, reading);
        // Three points each, at 10 s, the gap at 20 s and 40 s; the temperature-only row at 30 s
        // adds nothing to these lines.
        ASSERT_EQ(points.size(), 3u) << IndexOf(reading);
        EXPECT_EQ(points[1], std::make_pair(At(20), gap)) << IndexOf(reading);
    }
    // No current from the counters on either side of the gap.
    EXPECT_EQ(Points(store, UnitReading::CurrentMilliamps), (Line{{At(20), gap}}));
}

TEST_F(TrendFileTest, TheCsvGivesItsUnitsAndARowWithoutFreshReadingsIsAGap) {
    const auto rows = TwoRows();
    std::string text = CsvHeaderRow(AllNine);
    auto row = [&](const MonitorState& state, int elapsed, LinkState link) {
        CsvSample sample;
        sample.at = Started.addSecs(elapsed);
        sample.elapsedSeconds = elapsed;
        // The CSV's voltage is read back as this corrected value, not worked out from the counters
        // as in the data log.
        sample.correctedVoltage = 3296.64f;
        sample.link = link;
        return CsvSampleRow(AllNine, state, sample);
    };
    // Down at 30 s and Paused at 40 s are rows without fresh readings, and so is Silent at 60 s.
    text += row(rows[0], 10, LinkState::Up) + row(rows[1], 20, LinkState::Up) +
            row(rows[1], 30, LinkState::Down) + row(rows[1], 40, LinkState::Paused) +
            row(rows[1], 50, LinkState::Up) + row(rows[1], 60, LinkState::Silent) +
            row(rows[1], 70, LinkState::Up);
    const TrendStore store = Load(Write("day.csv", text));

    const auto voltage = Points(store, UnitReading::BatteryMillivolts);
    ASSERT_EQ(voltage.size(), 6u);
    EXPECT_EQ(voltage[0], std::make_pair(At(10), std::optional<float>(3296.64f)));
    EXPECT_EQ(voltage[1], std::make_pair(At(20), std::optional<float>(3296.64f)));
    EXPECT_EQ(voltage[2], std::make_pair(At(30), std::optional<float>())); // one gap for both rows
    EXPECT_EQ(voltage[3], std::make_pair(At(50), std::optional<float>(3296.64f)));
    // A board that did not answer is a gap too.
    EXPECT_EQ(voltage[4], std::make_pair(At(60), std::optional<float>()));
    EXPECT_EQ(voltage[5], std::make_pair(At(70), std::optional<float>(3296.64f)));
    // The current is worked out between rows, and never across the gap.
    const auto current = Points(store, UnitReading::CurrentMilliamps);
    // Only rows 10 s and 20 s give a current. The gap at 30 s starts the current line's only
    // break, and rows 50 s and 70 s sit on either side of the gap at 60 s.
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[0].first, At(20));
    EXPECT_NEAR(current[0].second.value_or(0), 488.0f, 1e-3);
    EXPECT_EQ(current[1], std::make_pair(At(30), std::optional<float>()));
}

TEST_F(TrendFileTest, AFileThatIsNeitherIsRefused) {
    // Each case must be refused with EINVAL and a description: empty, plain text, a log missing
    // its column headings, a log whose start time cannot be read, and a CSV with an unclosed
    // quote.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty", ""},
        {"text", "hello\r\nworld\r\n"},
        {"a log without its headings", "P Version: 1.6.0\r\n12/11/2024 3:04:05 PM\t\r\nROM ID: \r\n\r\n\r\n"},
        {"a log with an unreadable start", "P\r\nsoon\t\r\nROM ID: \r\n\r\nSample  \tStamp\r\n\r\n"},
        {"a broken CSV", "Date and time,\"Link\r\n2024-12-11T15:04:15+01:00,up\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        Result result;
        Load(Write("bad", bytes), &result);
        EXPECT_EQ(result.number, EINVAL) << what;
        EXPECT_FALSE(result.description.empty()) << what;
    }
    Result missing;
    // A path that does not exist is reported as ENOENT instead.
    Load(dir.filePath("none.LOG").toStdString(), &missing);
    EXPECT_EQ(missing.number, ENOENT);
}

} // namespace
} // namespace quorvel::test
