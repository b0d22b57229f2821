#include "logging/CsvLog.h"
#include "logging/LogFormat.h"
#include "logging/LogNames.h"
#include "support/SimProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>

namespace quorvel::test {
namespace {

std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start)); // a line cut short
    return lines;
}

struct LoggerRun {
    QProcess process;
    int exitCode = -1;
    std::string output;
};

int CsvRows(const QString& csvPath) {
    return static_cast<int>(Lines(ReadAll(csvPath)).size()) - 1;
}

void StartLogger(LoggerRun& run, const QStringList& arguments) {
    run.process.setProgram(QStringLiteral(QUORVEL_LOG_PATH));
    run.process.setArguments(arguments);
    run.process.start();
    ASSERT_TRUE(run.process.waitForStarted(5000));
}

// Stops quorvel-log with SIGTERM, as a service manager does.
void StopLogger(LoggerRun& run) {
    ::kill(static_cast<pid_t>(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(10000));
    run.exitCode = run.process.exitStatus() == QProcess::NormalExit ? run.process.exitCode() : -1;
    run.output += run.process.readAllStandardOutput().toStdString();
}

// Runs quorvel-log until `done` holds for what it printed so far (or `limitMs` pass), then stops it
// with SIGTERM.
void RunUntil(LoggerRun& run, const QStringList& arguments,
              const std::function<bool(const std::string&)>& done, int limitMs = 30000) {
    StartLogger(run, arguments);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMs && run.process.state() == QProcess::Running && !done(run.output)) {
        run.process.waitForFinished(100);
        run.output += run.process.readAllStandardOutput().toStdString();
    }
    ASSERT_EQ(run.process.state(), QProcess::Running)
        << run.output << run.process.readAllStandardError().toStdString();
    ASSERT_TRUE(done(run.output)) << run.output;
    StopLogger(run);
}

// Runs quorvel-log until `csvPath` holds `samples` rows.
void RunUntilSamples(LoggerRun& run, const QStringList& arguments, const QString& csvPath, int samples) {
    RunUntil(run, arguments, [&](const std::string&) { return CsvRows(csvPath) >= samples; });
}

TEST(LoggerEndToEnd, LogsTheSimulatedChipUntilSigtermWithEveryLineWholeAndTheWindowsHeader) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    const QString logPath = sim.Folder() + QStringLiteral("/bench.LOG");
    const QString csvPath = sim.Folder() + QStringLiteral("/elsewhere.csv");
    const std::string list = LogListEntry(LogNames[0]) + LogListEntry(LogNames[8]);
    const std::string select = std::string(LogNames[0]) + "," + std::string(LogNames[8]);

    const QDateTime before = QDateTime::currentDateTime();
    LoggerRun run;
    RunUntilSamples(run,
                    {QStringLiteral("--port"), QString::fromStdString(sim.Link()),
                     QStringLiteral("--interval"), QStringLiteral("1"), QStringLiteral("--select"),
                     QString::fromStdString(select), QStringLiteral("--log"), logPath,
                     QStringLiteral("--csv"), csvPath},
                    csvPath, 6);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(run.exitCode, 0);

    // Without a terminal: the ROM ID line, then one plain line per sample.
    const std::vector<std::string> output = Lines(run.output);
    ASSERT_GE(output.size(), 4u) << run.output;
    const std::string romPrefix = "ROM ID ";
    ASSERT_EQ(output[0].rfind(romPrefix, 0), 0u) << output[0];
    const std::string romId = output[0].substr(romPrefix.size(), output[0].find(" on ") - romPrefix.size());
    EXPECT_NE(output[1].find("link up"), std::string::npos) << output[1];

    // The header is the one the window writes for the same start, ROM ID and readings.
    const std::string log = ReadAll(logPath);
    bool headerMatched = false;
    for (QDateTime at = before.addSecs(-1); at <= after && !headerMatched; at = at.addSecs(1)) {
        const std::string header = LogHeaderText(at, romId, list, QLocale());
        headerMatched = log.compare(0, header.size(), header) == 0;
    }
    EXPECT_TRUE(headerMatched) << log.substr(0, 400);

    // Every line whole, the CSV beside it in the named place, sample for sample.
    const std::vector<std::string> logLines = Lines(log);
    for (const std::string& line : logLines)
        EXPECT_TRUE(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) << line;
    std::vector<std::vector<std::string>> records;
    ASSERT_TRUE(ReadCsvRecords(ReadAll(csvPath), records).Ok());
    ASSERT_GE(records.size(), 4u);
    const std::string headerRow = CsvHeaderRow(list);
    EXPECT_EQ(ReadAll(csvPath).rfind(headerRow, 0), 0u);
    // Five header lines and the blank line under them.
    const std::size_t logSamples = logLines.size() - 6;
    EXPECT_EQ(records.size() - 1, logSamples);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(CsvPathBeside(logPath.toStdString()))));

    // The readings follow the simulated cell: once the cycle has reached the voltage step, a
    // battery voltage in the log and the same one in the CSV; the link up throughout.
    const std::vector<std::string>& columns = records[0];
    const auto millivolts = std::find(columns.begin(), columns.end(), std::string(LogNames[8]) + " (mV)");
    ASSERT_NE(millivolts, columns.end());
    const auto column = static_cast<std::size_t>(millivolts - columns.begin());
    int voltages = 0;
    for (std::size_t row = 1; row < records.size(); ++row) {
        ASSERT_EQ(records[row].size(), columns.size());
        EXPECT_EQ(records[row].back(), "up");
        const std::string& raw = records[row][column + 1];
        if (raw.empty())
            continue;
        ++voltages;
        EXPECT_NE(logLines[5 + row].find("\t" + raw), std::string::npos) << logLines[5 + row];
        const double mv = std::stod(records[row][column]);
        EXPECT_GT(mv, 2500.0);
        EXPECT_LT(mv, 4500.0);
    }
    EXPECT_GT(voltages, 0);
}

// The board vanishes after a few frames and returns 1.5 s later at the same link: the logger says
// so, polls again on its own, and the log runs across the gap with its numbers unbroken, blank
// readings and a link that is "down" in the CSV while the board was gone, and every reading back
// once a whole cycle has passed.
TEST(LoggerEndToEnd, ReconnectsWhenTheBoardComesBackAndTheLogRunsAcrossTheGap) {
    SimProcess sim({QStringLiteral("--vanish-after-frames"), QStringLiteral("25"),
                    QStringLiteral("--return-after-ms"), QStringLiteral("1500")});
    ASSERT_TRUE(sim.Running());
    const QString logPath = sim.Folder() + QStringLiteral("/gap.LOG");
    const QString csvPath = sim.Folder() + QStringLiteral("/gap.csv");
    const std::string again = "the board answers again";
    int rowsAtReturn = -1;
    LoggerRun run;
    // A full cycle takes 4.8 s; seven samples after the return take in one whole cycle.
    RunUntil(
        run,
        {QStringLiteral("--port"), QString::fromStdString(sim.Link()), QStringLiteral("--interval"),
         QStringLiteral("1"), QStringLiteral("--log"), logPath, QStringLiteral("--csv"), csvPath},
        [&](const std::string& output) {
            if (rowsAtReturn < 0 && output.find(again) != std::string::npos)
                rowsAtReturn = CsvRows(csvPath);
            return rowsAtReturn >= 0 && CsvRows(csvPath) >= rowsAtReturn + 7;
        },
        45000);
    ASSERT_EQ(run.exitCode, 0);
    const std::size_t gone = run.output.find("the device went away");
    ASSERT_NE(gone, std::string::npos) << run.output;
    EXPECT_GT(run.output.find(again + ", ROM ID ", gone), gone) << run.output;
    EXPECT_EQ(run.output.find("another chip"), std::string::npos) << "the same chip came back";

    const std::vector<std::string> logLines = Lines(ReadAll(logPath));
    ASSERT_GE(logLines.size(), 6u + 8u);
    std::vector<std::vector<std::string>> samples;
    for (std::size_t i = 6; i < logLines.size(); ++i) {
        const std::string& line = logLines[i];
        ASSERT_TRUE(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) << line;
        const QStringList fields = QString::fromStdString(line.substr(0, line.size() - 2)).split(u'\t');
        ASSERT_EQ(fields.size(), 3 + 9) << line;
        EXPECT_EQ(fields[0].trimmed().toInt(), static_cast<int>(samples.size()) + 1) << "no sample lost";
        std::vector<std::string> readings;
        for (qsizetype f = 3; f < fields.size(); ++f)
            readings.push_back(fields[f].trimmed().toStdString());
        samples.push_back(readings);
    }
    std::vector<std::vector<std::string>> records;
    ASSERT_TRUE(ReadCsvRecords(ReadAll(csvPath), records).Ok());
    ASSERT_EQ(records.size() - 1, samples.size());

    auto blanks = [](const std::vector<std::string>& readings) {
        return std::count(readings.begin(), readings.end(), std::string());
    };
    int blankWhileDown = 0;
    for (std::size_t s = 0; s < samples.size(); ++s)
        if (blanks(samples[s]) == 9 && records[s + 1].back() == "down")
            ++blankWhileDown;
    EXPECT_GE(blankWhileDown, 1) << "samples while the board was gone are blank and down";
    EXPECT_EQ(blanks(samples.back()), 0);
    EXPECT_EQ(records.back().back(), "up");
}

// How a board that answers badly shows in the log, the CSV and the logger's own lines: every field
// holds a value read in this run or nothing, a board that misses a whole polling cycle is "silent"
// and said to be so, and one that answers again is said to.
struct BoardBehaviour {
    const char* label;
    QStringList simArguments;
    bool silent;             // goes silent for a whole cycle at least once
    bool back;               // answers again afterwards
    const char* alwaysBlank; // a reading that is never logged (none: nullptr)
};

TEST(LoggerEndToEnd, WhatTheLogTheCsvAndTheLoggerShowForEachWayABoardFailsToAnswer) {
    const std::string silentLine = "the board does not answer";
    const std::string backLine = "the board replies again";
    const std::vector<BoardBehaviour> behaviours{
        // Quiet right after the wake-up and the ROM ID: nothing the polling asks is answered.
        {"never answers a poll",
         {QStringLiteral("--quiet-after-frames"), QStringLiteral("10")},
         true,
         false,
         nullptr},
        {"answers, then goes quiet for good",
         {QStringLiteral("--quiet-after-frames"), QStringLiteral("60")},
         true,
         false,
         nullptr},
        {"goes quiet and comes back",
         {QStringLiteral("--quiet-after-frames"), QStringLiteral("60"), QStringLiteral("--quiet-for-ms"),
          QStringLiteral("8000")},
         true,
         true,
         nullptr},
        {"the DCR's reads fail",
         {QStringLiteral("--drop-address"), QStringLiteral("0x6D")},
         false,
         false,
         "DCR"},
    };
    // The boards are run side by side: most of the time goes into waiting for replies that do not come.
    struct BoardRun {
        std::unique_ptr<SimProcess> sim;
        QString logPath, csvPath;
        LoggerRun run;
        int rowsAtEvent = -1;
        bool stopped = false;
    };
    std::vector<std::unique_ptr<BoardRun>> runs;
    for (const BoardBehaviour& b : behaviours) {
        auto& r = *runs.emplace_back(std::make_unique<BoardRun>());
        r.sim = std::make_unique<SimProcess>(b.simArguments);
        ASSERT_TRUE(r.sim->Running()) << b.label;
        r.logPath = r.sim->Folder() + QStringLiteral("/board.LOG");
        r.csvPath = r.sim->Folder() + QStringLiteral("/board.csv");
        StartLogger(r.run, {QStringLiteral("--port"), QString::fromStdString(r.sim->Link()),
                            QStringLiteral("--interval"), QStringLiteral("1"), QStringLiteral("--log"),
                            r.logPath, QStringLiteral("--csv"), r.csvPath});
    }
    // Each run ends two samples past the last change it waits for; one of a board that never goes
    // silent, once more than a whole cycle of samples is in.
    auto done = [&](const BoardBehaviour& b, BoardRun& r) {
        if (!b.silent)
            return CsvRows(r.csvPath) >= 8;
        if (r.rowsAtEvent < 0 && r.run.output.find(b.back ? backLine : silentLine) != std::string::npos)
            r.rowsAtEvent = CsvRows(r.csvPath);
        return r.rowsAtEvent >= 0 && CsvRows(r.csvPath) >= r.rowsAtEvent + 2;
    };
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 45000 && std::ranges::any_of(runs, [](const auto& r) { return !r->stopped; })) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            BoardRun& r = *runs[i];
            if (r.stopped)
                continue;
            r.run.process.waitForFinished(25);
            r.run.output += r.run.process.readAllStandardOutput().toStdString();
            ASSERT_EQ(r.run.process.state(), QProcess::Running) << behaviours[i].label << r.run.output;
            if (done(behaviours[i], r)) {
                StopLogger(r.run);
                r.stopped = true;
            }
        }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const BoardBehaviour& b = behaviours[i];
        SCOPED_TRACE(b.label);
        ASSERT_TRUE(runs[i]->stopped) << runs[i]->run.output;
        const LoggerRun& run = runs[i]->run;
        const QString& logPath = runs[i]->logPath;
        const QString& csvPath = runs[i]->csvPath;
        ASSERT_EQ(run.exitCode, 0);

        // The logger's lines: one at each change, in order, and the link of each sample.
        const std::size_t silentAt = run.output.find(silentLine);
        EXPECT_EQ(silentAt != std::string::npos, b.silent) << run.output;
        if (b.silent) {
            EXPECT_EQ(run.output.find(silentLine, silentAt + 1), std::string::npos) << "said once";
        }
        const std::size_t backAt = run.output.find(backLine);
        EXPECT_EQ(backAt != std::string::npos, b.back) << run.output;
        if (b.back) {
            EXPECT_GT(backAt, silentAt);
        }
        EXPECT_EQ(run.output.find("link silent") != std::string::npos, b.silent) << run.output;

        std::vector<std::vector<std::string>> records;
        ASSERT_TRUE(ReadCsvRecords(ReadAll(csvPath), records).Ok());
        const std::vector<std::string> logLines = Lines(ReadAll(logPath));
        ASSERT_EQ(logLines.size() - 6, records.size() - 1);
        ASSERT_GE(records.size(), 4u);
        const std::vector<std::string>& columns = records[0];
        int silentRows = 0;
        int upRowsAfterSilence = 0;
        for (std::size_t r = 1; r < records.size(); ++r) {
            const std::vector<std::string>& row = records[r];
            SCOPED_TRACE(logLines[5 + r]);
            ASSERT_EQ(row.size(), columns.size());
            const std::string& line = logLines[5 + r];
            const QStringList fields =
                QString::fromStdString(line.substr(0, line.size() - 2)).split(u'\t', Qt::KeepEmptyParts);
            ASSERT_EQ(fields.size(), 3 + 9);
            const std::string& link = row.back();
            silentRows += link == "silent";
            upRowsAfterSilence += silentRows > 0 && link == "up";
            // The log and the CSV leave the same readings blank: a silent board's, all of them.
            for (std::size_t n = 0; n < LogNames.size(); ++n) {
                const std::string name(LogNames[n]);
                const auto raw = std::find(columns.begin(), columns.end(), name + " raw");
                ASSERT_NE(raw, columns.end());
                const bool csvBlank = row[static_cast<std::size_t>(raw - columns.begin())].empty();
                EXPECT_EQ(fields[3 + static_cast<qsizetype>(n)].trimmed().isEmpty(), csvBlank) << name;
                if (link == "silent" || (b.alwaysBlank && name == b.alwaysBlank)) {
                    EXPECT_TRUE(csvBlank) << name;
                }
            }
        }
        EXPECT_EQ(silentRows > 0, b.silent);
        if (b.back) {
            EXPECT_GT(upRowsAfterSilence, 0);
            EXPECT_EQ(records.back().back(), "up");
        }
        // What the board did answer is logged: the last sample has readings unless it went quiet.
        const std::vector<std::string>& last = records.back();
        const std::size_t filled = static_cast<std::size_t>(
            std::count_if(last.begin() + 2, last.end() - 1, [](const std::string& f) { return !f.empty(); }));
        EXPECT_EQ(filled > 0, !b.silent || b.back) << records.size();
    }
}

TEST(LoggerEndToEnd, ExitStatusTellsPortAndWriteFailuresApart) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    const struct {
        const char* label;
        QString port;
        QString log;
        int exitCode;
        const char* says; // a part of the standard error
        QString csv = {};
    } cases[]{
        {"no such port", sim.Folder() + QStringLiteral("/nothing"), sim.Folder() + QStringLiteral("/a.LOG"),
         3, "/nothing: no such device"},
        {"log in a missing folder", QString::fromStdString(sim.Link()),
         sim.Folder() + QStringLiteral("/missing/a.LOG"), 4, "missing/a.LOG"},
        {"no arguments", QString(), QString(), 2, "--port DEVICE is required"},
        {"a regular file", QStringLiteral(QUORVEL_LOG_PATH), sim.Folder() + QStringLiteral("/a.LOG"), 3,
         "quorvel-log is not a serial device"},
        {"a device that is no terminal", QStringLiteral("/dev/null"), sim.Folder() + QStringLiteral("/a.LOG"),
         3, "/dev/null is not a serial device"},
        {"a CSV that cannot be written", QString::fromStdString(sim.Link()),
         sim.Folder() + QStringLiteral("/a.LOG"), 4,
         "Error Opening Log File: /dev/full: ", QStringLiteral("/dev/full")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QProcess process;
        QStringList arguments;
        if (!c.port.isEmpty())
            arguments << QStringLiteral("--port") << c.port << QStringLiteral("--log") << c.log;
        if (!c.csv.isEmpty())
            arguments << QStringLiteral("--csv") << c.csv;
        process.start(QStringLiteral(QUORVEL_LOG_PATH), arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(error.contains(QStringLiteral("quorvel-log: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        // It has no menu and was given a device, not a port number.
        EXPECT_FALSE(error.contains(QStringLiteral("menu"), Qt::CaseInsensitive)) << error.toStdString();
    }
}

// A board that never answers gives no ROM ID: the run is a port failure, said in one line, and
// leaves no log behind.
TEST(LoggerEndToEnd, ABoardThatNeverAnswersIsAPortFailureWithNoLog) {
    SimProcess sim({QStringLiteral("--drop-rate"), QStringLiteral("1")});
    ASSERT_TRUE(sim.Running());
    const QString log = sim.Folder() + QStringLiteral("/drop.LOG");
    const QString csv = sim.Folder() + QStringLiteral("/drop.csv");
    QProcess process;
    process.start(QStringLiteral(QUORVEL_LOG_PATH),
                  {QStringLiteral("--port"), QString::fromStdString(sim.Link()), QStringLiteral("--log"), log,
                   QStringLiteral("--csv"), csv, QStringLiteral("--interval"), QStringLiteral("1")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 3);
    const std::string error = process.readAllStandardError().toStdString();
    EXPECT_EQ(error, "quorvel-log: no valid ROM ID from the board on " + sim.Link() +
                         " in 3 reads: not every byte was answered (last read 00 00 00 00 00 00 00 00)\n");
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(QFile::exists(csv));
}

} // namespace
} // namespace quorvel::test
