#pragma once

#include "logging/DataLog.h"
#include "logging/PosixLogFileWriter.h"
#include "platform/ScriptedDialogs.h"
#include "platform/VirtualRuntime.h"
#include "support/FakePolling.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace quorvel::test {

// A log file that fails on chosen calls, over a real file so that what did get written can be checked.
class FailingWriter final : public LogFileWriter {
public:
    int failWriteNumber = 0; // 1 = the header; 0 = never
    int writeError = ENOSPC;
    int closeError = 0;

    Result Open(const std::string& path) override { return m_file.Open(path); }
    Result Write(std::string_view bytes) override {
        if (++m_writes == failWriteNumber)
            return {writeError, std::strerror(writeError)};
        return m_file.Write(bytes);
    }
    Result Close() override {
        const Result closed = m_file.Close();
        if (closeError != 0)
            return {closeError, std::strerror(closeError)};
        return closed;
    }

private:
    PosixLogFileWriter m_file;
    int m_writes = 0;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline const std::string AllNine =
    "DCR     \tCCR     \tSCR     \tDTC     \tCTC     \tMODE/WOE\tCLR     \tTEMP    \tBAT     \t";
inline const std::string RomId = "01 23 45 67 89 AB CD EF ";

// The first lines of a log started at `dateTime` logging the registers of `list`.
inline std::string Header(const std::string& dateTime, const std::string& list) {
    return "Quorvel Monitor Version: 1.6.0\tVeridane Quorvel Battery Monitor\r\n" + dateTime + "\t\r\n" +
           "ROM ID: 01 23 45 67 89 AB CD EF \r\n" + "\r\n" + "Sample  \tStamp      \tElapsed(s) \t" + list +
           "\r\n\r\n";
}

// A sample line's values for the fixture's readings, all nine registers logged.
inline const std::string AllNineValues =
    "1234    \t567     \t89      \t4096    \t8192    \t142     \t0       \t298.25  \t9D 40   ";

// The data log on the virtual clock with scripted dialogs, a fixed wall clock and the en_US locale,
// logging into a temporary folder.
class DataLogFixture : public ::testing::Test {
protected:
    DataLogFixture() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        values.LogRegisterList = AllNine;
        values.LogRate = "10";
        state = {.Dcr = 1234,
                 .Ccr = 567,
                 .Scr = 89,
                 .Dtc = 4096,
                 .Ctc = 8192,
                 .ClrReg = 0,
                 .ModeWoe = 142,
                 .TemperatureK = 298.25f,
                 .BatRegsText = "9D 40",
                 .Unread = {}}; // every reading read
    }
    ~DataLogFixture() override { QLocale::setDefault(QLocale::system()); }

    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // Starts a log into `name` at the wall-clock time `at`, answering the file dialog.
    void StartLog(const std::string& name, const QDateTime& at) {
        wallClock = at;
        dialogs.QueueFile(Path(name));
        log.MnuLogClick();
    }
    // Lets one logging interval pass with the wall clock showing `at` when the tick comes.
    void TickAt(const QDateTime& at) {
        wallClock = at;
        runtime.Advance(log.TmrLogging().Interval() / 1000.0);
    }

    static QDateTime At(int hour, int minute, int second) {
        return QDateTime(QDate(2024, 12, 11), QTime(hour, minute, second));
    }

    LogServices Services() {
        LogServices services{runtime,
                             dialogs,
                             values,
                             state,
                             polling.owner,
                             "Quorvel Monitor",
                             [] { return RomId; },
                             [this](const std::string& c) { windowCaption = c; },
                             [this](const std::string& c) { menuCaption = c; }};
        services.now = [this] { return wallClock; };
        services.correctedVoltage = [this] { return correctedVoltage; };
        services.linkState = [this] { return linkState; };
        services.createWriter = [this]() -> std::unique_ptr<LogFileWriter> {
            if (nextWriter)
                return std::move(nextWriter);
            return std::make_unique<PosixLogFileWriter>();
        };
        return services;
    }

    QTemporaryDir dir;
    VirtualRuntime runtime;
    ScriptedDialogs dialogs;
    ProgramValues values;
    MonitorState state;
    float correctedVoltage = 3296.64f; // mV, what the CSV writes beside BatRegsText
    LinkState linkState = LinkState::Up;
    FakePolling polling{runtime, dialogs, values, false};
    QDateTime wallClock = At(15, 4, 5);
    std::string windowCaption = "Quorvel Monitor";
    std::string menuCaption = "Start Data &Log";
    std::unique_ptr<LogFileWriter> nextWriter; // the writer of the next log, when a test sets one
    DataLog log{Services()};
};

} // namespace quorvel::test
