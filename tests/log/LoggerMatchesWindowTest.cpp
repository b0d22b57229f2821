#include "LoggingSession.h"
#include "app/AppFixture.h"
#include "logging/CsvLog.h"
#include "logging/PosixLogFileWriter.h"
#include "monitor/RegisterMonitor.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <set>

namespace quorvel::test {
namespace {

// Two full polling cycles and more at a one-second logging interval.
constexpr double LoggedSeconds = 12.5;
const QDateTime LogStart(QDate(2026, 3, 4), QTime(10, 0, 0));

void SetWord(std::vector<std::uint8_t>& memory, int lowAddress, int value) {
    memory[static_cast<std::size_t>(lowAddress)] = static_cast<std::uint8_t>(value & 0xFF);
    memory[static_cast<std::size_t>(lowAddress + 1)] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The chip's registers `second` seconds into the log: counters that count, a temperature and a
// cell voltage that drift.
void ChipAt(std::vector<std::uint8_t>& memory, int second) {
    SetWord(memory, 0x60, 1192 + second);                        // TEMPL, TEMPH: 298 K and rising
    memory[0x64] = 0x8E;                                         // MODE/WOE
    SetWord(memory, 0x65, 4096 + 7 * second);                    // CTC
    SetWord(memory, 0x67, 2048 + 3 * second);                    // DTC
    SetWord(memory, 0x69, 5);                                    // SCR
    SetWord(memory, 0x6B, 1000 + 11 * second);                   // CCR
    SetWord(memory, 0x6D, 300 + 5 * second);                     // DCR
    memory[0x71] = static_cast<std::uint8_t>(0x40 + 8 * second); // BATL
    memory[0x72] = 0x9D;                                         // BATH
}

// From the start of a log on `runtime` (the moment it first reads the clock, for its header): the
// log's clock reads LogStart plus the virtual time since, and the chip moves in the middle of every
// second.
struct LoggedRun {
    VirtualRuntime& runtime;
    std::vector<std::uint8_t>& memory;
    std::optional<double> start;

    QDateTime Now() {
        if (!start)
            start = runtime.NowSeconds();
        return LogStart.addMSecs(static_cast<qint64>(std::llround((runtime.NowSeconds() - *start) * 1000.0)));
    }
    void Run() {
        ASSERT_TRUE(start) << "the log has started";
        for (int second = 1; second < static_cast<int>(LoggedSeconds); ++second)
            runtime.ScheduleAt(*start + second - 0.5, [this, second] { ChipAt(memory, second); });
        runtime.ProcessUntil(*start + LoggedSeconds);
    }
};

// The sample lines of a data log, split at their tabs and trimmed (after five header lines and
// the blank one).
std::vector<QStringList> LogSamples(const std::string& log) {
    std::vector<QStringList> samples;
    const QStringList lines = QString::fromStdString(log).split(QStringLiteral("\r\n"));
    for (qsizetype i = 6; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QStringList fields = lines[i].split(u'\t');
        for (QString& field : fields)
            field = field.trimmed();
        samples.push_back(fields);
    }
    return samples;
}

class LoggerMatchesWindowTest : public AppFixture {};

// The window's data log and quorvel-log's, from the same chip moving the same way from the start
// of each log, are the same bytes, and so are the CSVs beside them.
TEST_F(LoggerMatchesWindowTest, TheSameSamplesGiveTheSameLogAndCsvByteForByte) {
    ChipAt(memory, 0);
    std::vector<std::uint8_t> loggerMemory = memory;

    // The window, started as the user starts it, logging from before its first polling tick.
    LoggedRun window{runtime, memory, std::nullopt};
    env.now = [&window] { return window.Now(); };
    WriteFile(Ini(), "[Logging]\r\nLog Rate=1\r\nWrite CSV=True\r\n");
    Start();
    ASSERT_EQ(form->Monitor().CycleCount(), 0);
    const std::string windowLog = folder + "/window.LOG";
    dialogs.QueueFile(windowLog);
    Action("mnuLog")->trigger();
    window.Run();
    Action("mnuLog")->trigger();

    // quorvel-log with the same interval and readings, on a board of its own.
    VirtualRuntime loggerRuntime;
    ScriptedPort loggerPort{loggerRuntime};
    loggerPort.SetResponder(ScriptedPort::Board(loggerMemory));
    ScriptedDialogs loggerDialogs;
    const std::string loggerLog = folder + "/logger.LOG";
    const LoggerParse parse = ParseLoggerArguments({"--port", "/dev/scripted", "--interval", "1", "--log",
                                                    loggerLog, "--csv", CsvPathBeside(loggerLog)});
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    LoggedRun logger{loggerRuntime, loggerMemory, std::nullopt};
    LoggingSession session(
        parse.options,
        LoggingSession::Platform{.runtime = loggerRuntime,
                                 .port = loggerPort,
                                 .dialogs = loggerDialogs,
                                 .now = [&logger] { return logger.Now(); },
                                 .createWriter = [] { return std::make_unique<PosixLogFileWriter>(); },
                                 .say = {}});
    loggerDialogs.QueueFile(loggerLog); // quorvel-log answers the file dialog with --log
    std::string error;
    ASSERT_EQ(session.Start(error), ExitSuccess) << error;
    logger.Run();
    session.Log().EndOfProgram();

    const std::string log = ReadFile(loggerLog);
    EXPECT_EQ(log, ReadFile(windowLog));
    const std::string csv = ReadFile(CsvPathBeside(loggerLog));
    EXPECT_EQ(csv, ReadFile(CsvPathBeside(windowLog)));

    // Not a still chip: the log saw the counters and the voltage move.
    const std::vector<QStringList> samples = LogSamples(log);
    ASSERT_EQ(samples.size(), 12u);
    std::set<QString> dcr, bat;
    for (const QStringList& fields : samples) {
        ASSERT_EQ(fields.size(), 3 + 9);
        dcr.insert(fields[3]);
        bat.insert(fields[11]);
    }
    EXPECT_GE(dcr.size(), 2u);
    EXPECT_GE(bat.size(), 3u);

    // The CSV holds the log's samples one for one: each raw value is the log's, each value in units
    // is the raw value converted.
    std::vector<std::vector<std::string>> records;
    ASSERT_TRUE(ReadCsvRecords(csv, records).Ok());
    ASSERT_EQ(records.size(), samples.size() + 1);
    const struct {
        int logField;
        std::size_t rawColumn; // the column in units, where there is one, is just before it
        double unitsPerCount;  // 0: no column in units
    } columns[]{
        {3, 3, 0.1525},        // DCR, mAh at 20 milliohm
        {4, 5, 0.1525},        // CCR
        {5, 7, 0.1525},        // SCR
        {6, 9, 1.0 / 4096.0},  // DTC, hours
        {7, 11, 1.0 / 4096.0}, // CTC
        {8, 12, 0.0},          // MODE/WOE
        {9, 13, 0.0},          // CLR
        {11, 17, 0.0},         // BAT: the hex of BATH and BATL in both
    };
    for (std::size_t s = 0; s < samples.size(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s + 1));
        const QStringList& fields = samples[s];
        const std::vector<std::string>& record = records[s + 1];
        ASSERT_EQ(record.size(), records[0].size());
        EXPECT_EQ(record[1], fields[2].toStdString()) << "elapsed seconds";
        for (const auto& c : columns) {
            EXPECT_EQ(record[c.rawColumn], fields[c.logField].toStdString()) << records[0][c.rawColumn];
            if (c.unitsPerCount > 0.0 && !record[c.rawColumn].empty()) {
                EXPECT_NEAR(std::stod(record[c.rawColumn - 1]),
                            std::stod(record[c.rawColumn]) * c.unitsPerCount,
                            1e-4 * std::stod(record[c.rawColumn - 1]) + 1e-6)
                    << records[0][c.rawColumn - 1];
            }
        }
        // The log has kelvin, the CSV degrees C and the count of a quarter kelvin.
        if (fields[10].isEmpty()) {
            EXPECT_EQ(record[15], "");
            continue;
        }
        const double kelvin = fields[10].toDouble();
        EXPECT_EQ(std::stol(record[15]), std::lround(kelvin * 4.0));
        EXPECT_NEAR(std::stod(record[14]), kelvin - 273.0, 1e-3);
        EXPECT_EQ(record.back(), "up");
    }
}

} // namespace
} // namespace quorvel::test
