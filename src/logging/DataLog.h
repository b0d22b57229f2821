#pragma once

#include "link/ChipOwner.h"
#include "link/ProgramValues.h"
#include "logging/LogFileWriter.h"
#include "logging/PosixLogFileWriter.h"
#include "monitor/MonitorState.h"
#include "monitor/ReadingsObserver.h"
#include "platform/Dialogs.h"
#include "platform/Result.h"
#include "platform/Runtime.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

std::unique_ptr<LogFileWriter> DefaultLogFileWriter();

// What the data log needs from the rest of the program.
struct LogServices {
    Runtime& runtime;
    Dialogs& dialogs;
    ProgramValues& values;
    const MonitorState& state;
    ChipOwner& chipOwner; // the File menu stopped polling; the log commands bring it back
    std::string applicationTitle;
    std::function<std::string()> romIdText;                    // caption of lblRomId
    std::function<void(const std::string&)> setWindowCaption;  // main window caption
    std::function<void(const std::string&)> setLogMenuCaption; // caption of mnuLog
    // What the CSV beside the log adds to MonitorState: the corrected voltage (mV) of the voltage
    // step that gave BatRegsText, and the state of the link. Consulted only while a CSV is written.
    std::function<float()> correctedVoltage = {};
    std::function<LinkState()> linkState = {};
    // The wall clock for the header's date, the time stamps and the elapsed seconds.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Makes the writer of each new log file: a POSIX file synchronised after every line, written
    // by a thread of its own so that no sample holds the window while the disk is busy.
    std::function<std::unique_ptr<LogFileWriter>()> createWriter = DefaultLogFileWriter;
};

// The data log: started and closed from the File menu, one sample line per tick of tmrLogging.
// Dates and times follow QLocale() (the system locale unless a default was set). With WriteCsv on,
// a log started writes the same samples as NAME.csv beside NAME.LOG too; the two open, take each
// sample and close together, and a failure of either ends both.
class DataLog {
public:
    explicit DataLog(LogServices services);
    ~DataLog();

    // "Start Data &Log" / "&Close Data Log".
    void MnuLogClick();
    bool Logging() const;
    // The program is ending: close an open log with everything written.
    void EndOfProgram();

    // Writes one sample line from the latest MonitorState (the tick of tmrLogging).
    void LogData();
    std::int32_t LogSampleCount() const;
    Timer& TmrLogging();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel
