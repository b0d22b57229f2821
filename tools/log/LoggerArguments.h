#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// How quorvel-log ends; a service manager tells the failures apart by these.
enum LoggerExit : int {
    ExitSuccess = 0,      // stopped by a signal, or the duration ran out
    ExitBadArguments = 2, // nothing was opened
    ExitPortFailure = 3,  // the port could not be opened, or the board gave no ROM ID
    ExitWriteFailure = 4, // the log or the CSV could not be created or written
};

struct LoggerOptions {
    std::string port;
    int intervalSeconds = 10; // the logging interval the program starts with
    // The readings to log, in the data log's order; all nine unless --select names some.
    std::string logRegisterList;
    std::string logPath;
    std::string csvPath; // empty: no CSV
    std::optional<std::int64_t> durationSeconds;
    bool help = false;
    bool version = false;
};

struct LoggerParse {
    LoggerOptions options;
    std::string error; // one line; empty when the arguments are good
};

// Reads the arguments after the program name.
LoggerParse ParseLoggerArguments(const std::vector<std::string>& arguments);

// "72h", "30m", "45s", "2d" or a plain number of seconds; nothing for anything else or zero.
std::optional<std::int64_t> ParseDuration(std::string_view text);

std::string LoggerUsage();

} // namespace quorvel
