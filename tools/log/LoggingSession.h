#pragma once

#include "LoggerArguments.h"
#include "logging/DataLog.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

// quorvel-log's board and data log: the window's chip owner, polling cycle (shown nowhere), data
// log and reconnect after the device went away, put together with no window. The process around
// it (signals, the status line, the exit status) belongs to RunHeadlessLogger.
class LoggingSession {
public:
    struct Platform {
        Runtime& runtime;
        SerialPort& port; // its device is the one the command line named
        Dialogs& dialogs;
        // The wall clock of the log's dates and times; the system's when empty.
        std::function<QDateTime()> now = {};
        // The writer of each file the log opens; the data log's own when empty.
        std::function<std::unique_ptr<LogFileWriter>()> createWriter = {};
        // A line for the user: the device went away, the board answers again.
        std::function<void(const std::string&)> say = {};
    };

    LoggingSession(const LoggerOptions& options, Platform platform);
    LoggingSession(const LoggingSession&) = delete;
    LoggingSession& operator=(const LoggingSession&) = delete;
    ~LoggingSession();

    // Opens the port, wakes the board as the program does at start-up, reads its ROM ID, starts
    // polling and then the log. ExitSuccess once the log runs; otherwise why not, with `error` saying
    // so in one line.
    LoggerExit Start(std::string& error);

    DataLog& Log();
    const std::string& RomId() const;
    LinkState CurrentLinkState() const;
    std::int32_t CycleCount() const;
    int PollStep() const;
    bool TickRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel
