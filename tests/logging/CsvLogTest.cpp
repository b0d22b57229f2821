/*
 * Tests the CSV helpers on their own: quoting a field, naming the CSV beside a log, writing an ISO
 * time with its UTC offset, building header and sample rows from a register list, and reading CSV
 * text back. Each helper takes plain values and returns a string or a Result. No log, timer or
 * fixture state is involved beyond the AllNine list and a MonitorState built in the test.
 */
#include "logging/CsvLog.h"

#include "DataLogFixture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(CsvLogTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    // A field is quoted only when it holds a comma, a quote or a line break, and inner quotes are
    // doubled. A blank or an empty field stays bare.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"9D 40", "9D 40"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(CsvField(text), field) << text;
}

TEST(CsvLogTest, TheCsvTakesTheLogsNameWithItsOwnExtension) {
    // The last extension is replaced whatever its case, and a name without one gains ".csv". A dot
    // in a folder name or a leading dot is not an extension. A log already ending in .csv gains a
    // second ".csv", so the CSV never overwrites the log.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/data/run1.LOG", "/data/run1.csv"},
        {"/data/run1.log", "/data/run1.csv"},
        {"/data/a.b.LOG", "/data/a.b.csv"},
        {"/data/run1", "/data/run1.csv"},
        {"/data.d/run1", "/data.d/run1.csv"},
        {"/data/.hidden", "/data/.hidden.csv"},
        // Never the log itself.
        {"/data/run1.csv", "/data/run1.csv.csv"},
        {"/data/run1.CSV", "/data/run1.CSV.csv"},
    };
    for (const auto& [log, csv] : cases)
        EXPECT_EQ(CsvPathBeside(log), csv) << log;
}

TEST(CsvLogTest, DateAndTimeAreIsoWithTheOffsetFromUtc) {
    const QDate date(2024, 12, 11);
    const QTime time(15, 4, 15);
    // QTimeZone(3600) is a fixed one-hour offset, giving +01:00. -(5*3600+1800) = -19800 seconds
    // gives -05:30. UTC is written +00:00 rather than Z.
    EXPECT_EQ(IsoDateTimeWithOffset(QDateTime(date, time, QTimeZone(3600))), "2024-12-11T15:04:15+01:00");
    EXPECT_EQ(IsoDateTimeWithOffset(QDateTime(date, time, QTimeZone(-(5 * 3600 + 1800)))),
              "2024-12-11T15:04:15-05:30");
    EXPECT_EQ(IsoDateTimeWithOffset(QDateTime(date, time, QTimeZone::utc())), "2024-12-11T15:04:15+00:00");
}

TEST(CsvLogTest, HeaderAndRowHoldUnitsAndRawValuesOfTheSelectedReadings) {
    const MonitorState state{.Dcr = 1000,
                             .Ccr = 2,
                             .Scr = 0,
                             .Dtc = 4096,
                             .Ctc = 2048,
                             .ClrReg = 3,
                             .ModeWoe = 142,
                             .TemperatureK = 298.25f,
                             .BatRegsText = "9D 40",
                             .Unread = {}};
    CsvSample sample;
    sample.at = QDateTime(QDate(2024, 12, 11), QTime(15, 4, 15), QTimeZone(3600));
    sample.elapsedSeconds = 110;
    sample.correctedVoltage = 3296.64f;
    sample.link = LinkState::Down;

    // Each register gets a unit column then a raw column, except MODE/WOE and CLR, which are raw
    // only. This makes 19 columns in all.
    EXPECT_EQ(
        CsvHeaderRow(AllNine),
        "Date and time,Elapsed (s),DCR (mAh),DCR raw,CCR (mAh),CCR raw,SCR (mAh),SCR raw,DTC (h),DTC raw,"
        "CTC (h),CTC raw,MODE/WOE raw,CLR raw,TEMP (degC),TEMP raw,BAT (mV),BAT raw,Link\r\n");
    // Worked values: DCR 1000 × 0.1525 = 152.5 mAh and CCR 2 gives 0.305; DTC 4096/4096 = 1 h and
    // CTC 2048 gives 0.5 h. 298.25 K − 273 = 25.25 °C, with raw 298.25 × 4 = 1193. BAT (mV) is
    // correctedVoltage and BAT raw is BatRegsText.
    EXPECT_EQ(CsvSampleRow(AllNine, state, sample),
              "2024-12-11T15:04:15+01:00,110,152.5,1000,0.305,2,0,0,1,4096,0.5,2048,142,3,25.25,1193,3296.64,"
              "9D 40,down\r\n");

    // Names are padded to eight characters and each is followed by a tab, as in AllNine. Only the
    // named registers get columns, kept between the time columns and Link.
    const std::string some = "CCR     \tTEMP    \t";
    EXPECT_EQ(CsvHeaderRow(some),
              "Date and time,Elapsed (s),CCR (mAh),CCR raw,TEMP (degC),TEMP raw,Link\r\n");
    sample.link = LinkState::Paused;
    EXPECT_EQ(CsvSampleRow(some, state, sample),
              "2024-12-11T15:04:15+01:00,110,0.305,2,25.25,1193,paused\r\n");
    EXPECT_EQ(CsvHeaderRow(""), "Date and time,Elapsed (s),Link\r\n");
}

// Where the data log leaves a reading blank the CSV does too, in both of its columns: the values
// from before a lost link, and a voltage no voltage step has read yet.
TEST(CsvLogTest, ReadingsTheDataLogLeavesBlankAreBlankInBothColumns) {
    MonitorState state{.Dcr = 1000, .Ccr = 2, .TemperatureK = 298.25f, .BatRegsText = "9D 40"};
    CsvSample sample;
    sample.at = QDateTime(QDate(2024, 12, 11), QTime(15, 4, 15), QTimeZone(3600));
    sample.correctedVoltage = 3296.64f;
    const std::string some = "DCR     \tCCR     \tTEMP    \tBAT     \t";
    const std::string when = "2024-12-11T15:04:15+01:00,0,";

    // Only CCR counts as read, so DCR, TEMP and BAT get empty unit and raw cells. Elapsed is 0 and
    // the link is up by the sample's defaults.
    state.MarkAllNotRead();
    state.Taken(Reading::Ccr);
    EXPECT_EQ(CsvSampleRow(some, state, sample), when + ",,0.305,2,,,,,up\r\n");
    // Every reading now counts as read, yet an empty BatRegsText still blanks both BAT columns.
    state.Unread.reset();
    state.BatRegsText.clear();
    EXPECT_EQ(CsvSampleRow(some, state, sample), when + "152.5,1000,0.305,2,25.25,1193,,,up\r\n");
}

TEST(CsvLogTest, ReadingBackIsStrict) {
    std::vector<std::vector<std::string>> records;
    // Quoted fields may hold commas and doubled quotes, and blanks around unquoted text are kept.
    // The last record needs no closing CRLF.
    ASSERT_TRUE(ReadCsvRecords("a,\"b,c\", d \r\n\"x\"\"y\",,z", records).Ok());
    EXPECT_EQ(records, (std::vector<std::vector<std::string>>{{"a", "b,c", " d "}, {"x\"y", "", "z"}}));
    // An unclosed quote, and a quote inside an unquoted field, each fail with EINVAL.
    for (const std::string bad : {"a,\"b\r\n", "a,b\"c\"d\r\n"}) {
        records.clear();
        EXPECT_EQ(ReadCsvRecords(bad, records).number, EINVAL) << bad;
    }
}

} // namespace
} // namespace quorvel::test
