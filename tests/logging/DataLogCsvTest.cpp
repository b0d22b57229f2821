/*
 * Tests the CSV that DataLog writes beside its log when WriteCsv is on, driven by the fixture's
 * virtual timer and settable wall clock. A test starts a log, ticks intervals with a chosen
 * MonitorState, voltage and link state, and stops with a second MnuLogClick. It then reads both
 * files back and matches each log sample line against its CSV record by column name. The helpers
 * below split log lines, parse CSV and parse numbers, and each one marks the test failed on
 * malformed input.
 */
#include "DataLogFixture.h"
#include "logging/CsvLog.h"

#include <QDir>
#include <QStringList>
#include <cmath>
#include <map>

namespace quorvel::test {
namespace {

// The sample lines of a data log, each split into its fields with the padding blanks removed.
std::vector<std::vector<std::string>> LogSamples(const std::string& text) {
    // The six header lines are skipped: version, date, ROM ID, blank, column names and blank. The
    // split leaves an empty string after the final CRLF, which is skipped below.
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    std::vector<std::vector<std::string>> samples;
    for (qsizetype i = 6; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        std::vector<std::string> fields;
        // Log fields are padded with blanks to a fixed width, so "298.25  " trims to "298.25".
        for (const QString& field : lines[i].split(u'\t'))
            fields.push_back(field.trimmed().toStdString());
        samples.push_back(fields);
    }
    return samples;
}

std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    // A read failure fails the test but still returns the records read so far.
    const Result read = ReadCsvRecords(text, records);
    EXPECT_TRUE(read.Ok()) << read.description;
    return records;
}

double Number(const std::string& text) {
    std::size_t used = 0;
    // std::stod stops at the first character that is not part of a number, so checking `used`
    // rejects text like "1.5x". A field with no number at all makes stod throw.
    const double value = std::stod(text, &used);
    EXPECT_EQ(used, text.size()) << text;
    return value;
}

class DataLogCsvTest : public DataLogFixture {
protected:
    // Every test here starts with the CSV option on, and NoCsvIsWrittenUnlessTheOptionIsOn turns
    // it off before starting its log.
    DataLogCsvTest() { values.WriteCsv = true; }
};

TEST_F(DataLogCsvTest, TheCsvHoldsTheLogsSamplesInUnitsBesideTheirRawValues) {
    StartLog("run.LOG", At(15, 4, 5));
    ASSERT_TRUE(log.Logging());
    // Creating the CSV writes its header row at once, before any sample.
    ASSERT_EQ(CsvRecords(ReadFile(Path("run.csv"))).size(), 1u); // the header row, on the disk at once

    struct Tick {
        MonitorState state;
        float correctedVoltage;
        LinkState link;
        const char* linkText;
    };
    // The first tick keeps the fixture's readings. The others test the edges: counts of 0 and
    // 65535, MODE/WOE of 0 and 255, a temperature of 0.25 K, and each link state.
    const std::vector<Tick> ticks{
        {state, 3296.64f, LinkState::Up, "up"},
        {{.Dcr = 1300,
          .Ccr = 65535,
          .Scr = 1,
          .Dtc = 4097,
          .Ctc = 0,
          .ClrReg = 2,
          .ModeWoe = 0,
          .TemperatureK = 300.5f,
          .BatRegsText = "5 A3",
          .Unread = {}},
         3553.25f,
         LinkState::Down,
         "down"},
        {{.Dcr = 0,
          .Ccr = 7,
          .Scr = 65535,
          .Dtc = 1,
          .Ctc = 65535,
          .ClrReg = 0,
          .ModeWoe = 255,
          .TemperatureK = 0.25f,
          .BatRegsText = "0 0",
          .Unread = {}},
         0.0f,
         LinkState::Paused,
         "paused"},
    };
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        state = ticks[i].state;
        correctedVoltage = ticks[i].correctedVoltage;
        linkState = ticks[i].link;
        // The samples fall at 15:04:15, :25 and :35, one logging interval of virtual time apart.
        TickAt(At(15, 4, 15 + 10 * static_cast<int>(i)));
        // Each row is on the disk as soon as its sample is taken, like the log's line.
        EXPECT_EQ(CsvRecords(ReadFile(Path("run.csv"))).size(), i + 2);
    }
    log.MnuLogClick();
    EXPECT_TRUE(dialogs.Messages().empty());

    const auto samples = LogSamples(ReadFile(Path("run.LOG")));
    const auto records = CsvRecords(ReadFile(Path("run.csv")));
    ASSERT_EQ(samples.size(), ticks.size());
    ASSERT_EQ(records.size(), ticks.size() + 1);
    // Columns are found by header name, so the checks do not depend on column order. A count of 19
    // distinct names also shows that no header name repeats.
    std::map<std::string, std::size_t> column;
    for (std::size_t c = 0; c < records[0].size(); ++c)
        column[records[0][c]] = c;
    ASSERT_EQ(column.size(), 19u);

    // The log's fields after sample number, stamp and elapsed seconds, in its fixed order.
    const std::vector<std::string> names{"DCR", "CCR", "SCR", "DTC", "CTC", "MODE/WOE", "CLR", "TEMP", "BAT"};
    for (std::size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE(s);
        const std::vector<std::string>& logged = samples[s];
        const std::vector<std::string>& row = records[s + 1];
        ASSERT_EQ(row.size(), records[0].size());
        auto field = [&](const std::string& name) { return row.at(column.at(name)); };

        EXPECT_EQ(field("Elapsed (s)"), logged[2]);
        const QDateTime at =
            QDateTime::fromString(QString::fromStdString(field("Date and time")), Qt::ISODate);
        // QDateTime equality compares instants, so the written offset must match the local time
        // passed to At.
        EXPECT_EQ(at, At(15, 4, 15 + 10 * static_cast<int>(s)));
        // A fixed length of 25 characters asks for the ±hh:mm offset form rather than Z.
        EXPECT_EQ(field("Date and time").size(), std::string("2024-12-11T15:04:15+00:00").size());
        EXPECT_EQ(field("Link"), ticks[s].linkText);

        // Raw values are the log's values (the temperature as the register's count).
        std::map<std::string, std::string> raw;
        for (std::size_t n = 0; n < names.size(); ++n)
            raw[names[n]] = logged[3 + n];
        for (const char* name : {"DCR", "CCR", "SCR", "DTC", "CTC", "MODE/WOE", "CLR", "BAT"})
            EXPECT_EQ(field(std::string(name) + " raw"), raw[name]) << name;
        // TEMP raw is kelvin × 4, for example 300.5 → 1202 and 0.25 → 1.
        EXPECT_EQ(Number(field("TEMP raw")), std::round(Number(raw["TEMP"]) * 4));

        // Units from the raw values: 0.1525 mAh per charge count, 4096 timer counts an hour,
        // Celsius as kelvin less 273. The figures are the program's single-precision ones, true to
        // about seven digits.
        for (const char* name : {"DCR", "CCR", "SCR"}) {
            const double mah = Number(raw[name]) * 0.1525;
            // Tolerance grows with size. For example, 65535 × 0.1525 = 9994.0875 allows about
            // 0.0011.
            EXPECT_NEAR(Number(field(std::string(name) + " (mAh)")), mah, 1e-4 + mah * 1e-7) << name;
        }
        for (const char* name : {"DTC", "CTC"})
            EXPECT_NEAR(Number(field(std::string(name) + " (h)")), Number(raw[name]) / 4096, 1e-6) << name;
        EXPECT_NEAR(Number(field("TEMP (degC)")), Number(raw["TEMP"]) - 273, 1e-4);
        // BAT (mV) comes from correctedVoltage, not from the BAT register text.
        EXPECT_NEAR(Number(field("BAT (mV)")), ticks[s].correctedVoltage, 1e-3);
    }
}

TEST_F(DataLogCsvTest, TheCsvKeepsTheColumnsItStartedWith) {
    StartLog("run.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    // The selection changes between two samples of the same log.
    values.LogRegisterList = "CCR     \t";
    TickAt(At(15, 4, 25));
    log.MnuLogClick();

    const auto records = CsvRecords(ReadFile(Path("run.csv")));
    ASSERT_EQ(records.size(), 3u);
    // Every CSV record, the header included, keeps all nine registers' 19 columns.
    for (const auto& record : records)
        EXPECT_EQ(record.size(), 19u);
    // The log itself follows the new selection from the next sample on.
    const auto samples = LogSamples(ReadFile(Path("run.LOG")));
    ASSERT_EQ(samples.size(), 2u);
    // Four fields: sample number, stamp, elapsed seconds and CCR.
    EXPECT_EQ(samples[1].size(), 4u);
}

TEST_F(DataLogCsvTest, NoCsvIsWrittenUnlessTheOptionIsOn) {
    values.WriteCsv = false;
    StartLog("run.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    log.MnuLogClick();
    // Only the log itself is in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("run.LOG")});
}

TEST_F(DataLogCsvTest, ACsvThatCannotBeCreatedStartsNoLog) {
    // A folder already named run.csv makes creating the CSV fail with EISDIR.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run.csv")));
    StartLog("run.LOG", At(15, 4, 5));

    // The log does not start: no logging, no timer, the caption unchanged, and one error dialog
    // that names the CSV path and the system's error text.
    EXPECT_FALSE(log.Logging());
    EXPECT_FALSE(log.TmrLogging().Enabled());
    EXPECT_EQ(windowCaption, "Quorvel Monitor");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Error Opening Log File: " + Path("run.csv") + ": Is a directory");
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Error");
}

} // namespace
} // namespace quorvel::test
